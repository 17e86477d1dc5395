// The Windows dialog's settings under Wine, as the registry gives them
// back. (The list box of the log needs a display: the dialog's test has
// it, in tests/windows/dialog.sh.)
#include <gtest/gtest.h>

#include <string>

#include "frontend/dialog_rules.h"
#include "frontend/utf16.h"
#include "frontend/win32/registry_settings.h"

namespace tavox::win32 {
namespace {

// A key of the test's own, gone afterwards.
constexpr const wchar_t* kTestKey = L"Software\\Orvane\\tavox-test-settings";

// The key is deleted before each test as well, since a run that was broken off may have left it
// behind. The result is ignored because a key that is not there is the usual case.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
  // Writes directly to the registry, to store values of a type or shape that storeFormat and
  // storeOption are not asked for here. The size is in bytes, and RegSetKeyValueW creates the key
  // when it is missing.
  void setRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kTestKey, name, type, data, size), ERROR_SUCCESS);
  }
};

TEST_F(RegistrySettingsTest, FirstStartHasNoValuesAndStoresWhatItIsGiven) {
  {
    // The block ends this object before the next one reads, so the values must come from the
    // registry.
    RegistrySettings settings(kTestKey);
    ASSERT_TRUE(settings.isOpen());
    EXPECT_EQ(settings.format(), std::nullopt);
    EXPECT_EQ(settings.option(), std::nullopt);
    EXPECT_EQ(dialogrules::formatFromStored(settings.format()), 1012);
    EXPECT_TRUE(settings.storeFormat(1016));
    EXPECT_TRUE(settings.storeOption("-nl -k 日本語"));
  }
  RegistrySettings again(kTestKey);
  EXPECT_EQ(again.format(), 1016u);
  EXPECT_EQ(again.option(), "-nl -k 日本語");
  // The option as REG_SZ with its terminator.
  DWORD type = 0, size = 0;
  // A null data pointer asks for the type and size alone.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kTestKey, L"Option", RRF_RT_ANY, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Ten characters and the terminator, at two bytes each: 22 bytes.
  EXPECT_EQ(size, (utf16("-nl -k 日本語").size() + 1) * sizeof(wchar_t));
}

TEST_F(RegistrySettingsTest, ValuesOfAnotherTypeOrSizeAreUnreadable) {
  const wchar_t text[] = L"1016";
  // The digits are not converted: a format stored as text counts as absent.
  setRaw(L"Format", REG_SZ, text, sizeof text);
  const DWORD number = 7;
  setRaw(L"Option", REG_DWORD, &number, sizeof number);
  RegistrySettings settings(kTestKey);
  EXPECT_EQ(settings.format(), std::nullopt);
  EXPECT_EQ(settings.option(), std::nullopt);
}

TEST_F(RegistrySettingsTest, AnOptionWithoutTerminatorOrTooLong) {
  const wchar_t unterminated[] = {L'-', L'k'};
  setRaw(L"Option", REG_SZ, unterminated, sizeof unterminated);
  EXPECT_EQ(RegistrySettings(kTestKey).option(), "-k");
  const std::wstring longText(200, L'x');
  setRaw(L"Option", REG_SZ, longText.c_str(), static_cast<DWORD>((longText.size() + 1) * sizeof(wchar_t)));
  // The long text is still read; it is optionFromStored that turns it into an empty option.
  const std::optional<std::string> stored = RegistrySettings(kTestKey).option();
  ASSERT_TRUE(stored);
  EXPECT_EQ(dialogrules::optionFromStored(*stored), "");  // the field stays empty
}

TEST_F(RegistrySettingsTest, ClosedSettingsStoreNothing) {
  RegistrySettings settings(kTestKey);
  settings.close();
  EXPECT_FALSE(settings.isOpen());
  EXPECT_FALSE(settings.storeFormat(1010));
  // A new object reads the key, which shows that the refused store wrote nothing.
  EXPECT_EQ(RegistrySettings(kTestKey).format(), std::nullopt);
}

}  // namespace
}  // namespace tavox::win32

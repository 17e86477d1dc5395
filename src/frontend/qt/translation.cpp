/*
 * Looks up the dialog's texts in the installed translation, first replacing the captions of
 * certain controls with English ones.
 */
#include "frontend/qt/translation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>

namespace tavox::gui {

namespace {

constexpr const char* kContext = "tavox";

// The English captions of the template's Japanese ones, by control name;
// the Japanese translation gives the template's own back.
struct EnglishCaption {
  const char* name;
  const char* english;
};
// The macro only marks the texts for extraction and needs a literal context, which must stay equal
// to kContext or the lookup finds nothing.
constexpr EnglishCaption kEnglishCaptions[] = {
    {"formatGroup", QT_TRANSLATE_NOOP("tavox", "For&mat (columns x lines x pages)")},
    {"leftRightLabel", QT_TRANSLATE_NOOP("tavox", "(halves apart)")},
    {"portraitLabel", QT_TRANSLATE_NOOP("tavox", "Portrait")},
    {"landscapeLabel", QT_TRANSLATE_NOOP("tavox", "Landscape")},
    {"directLabel", QT_TRANSLATE_NOOP("tavox", "Print as it is")},
};

}  // namespace

bool installTranslation(QCoreApplication& app, const QLocale& locale) {
  // The application owns the translator, which must outlive this call to stay in use.
  auto* translator = new QTranslator(&app);
  if (!translator->load(locale, QStringLiteral("tavox"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString uiText(const char* english) { return QCoreApplication::translate(kContext, english); }

QString controlCaption(const ControlSpec& spec) {
  // Matches the control's name exactly; a control not in the table keeps its own caption as the
  // lookup key.
  for (const EnglishCaption& caption : kEnglishCaptions)
    if (std::strcmp(caption.name, spec.name) == 0) return uiText(caption.english);
  return uiText(spec.caption);
}

}  // namespace tavox::gui

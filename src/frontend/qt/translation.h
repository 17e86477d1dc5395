// The dialog's words in the user's language: English in the source, the
// Japanese of tavox_ja.ts (built into the program) when the locale is
// Japanese. The Windows dialog keeps its own texts (frontend/texts.h and
// the template's captions).
#pragma once

#include <QLocale>
#include <QString>

#include "frontend/dialog_template.h"

class QCoreApplication;

namespace tavox::gui {

// Installs the translation of `locale`'s language on the application, when
// there is one; false when the words stay English.
bool installTranslation(QCoreApplication& app, const QLocale& locale = QLocale());

// One of the dialog's texts, translated.
QString uiText(const char* english);

// The Linux dialog's caption of a control of the template: the template's
// own where it is English, an English one where it is Japanese; translated.
QString controlCaption(const ControlSpec& spec);

}  // namespace tavox::gui

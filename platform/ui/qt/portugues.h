#pragma once
// Brazilian Portuguese for a window program whatever the machine's LANG: the default locale
// (calendars, month and day names, numbers) and Qt's own texts of standard dialogs.

class QCoreApplication;

namespace qv::ui {

// Sets the locale and installs Qt's pt_BR translations on the application; false when the
// translation files are missing (the program still runs, with Qt's English texts).
bool usarPortuguesDoBrasil(QCoreApplication& aplicacao);

}  // namespace qv::ui

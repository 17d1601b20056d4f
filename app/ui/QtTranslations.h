#pragma once
// Qt's own Russian translations (Debian: qt6-translations-l10n), so that the standard dialogs (the
// file dialog, the buttons of the message boxes) speak the program's language whatever the
// system's locale. The program's own texts are Russian already and are not translated.
//
// Threading: UI thread, after the application object exists and before any dialog.

class QObject;

namespace kv {

// Installs the translator on the application (parent of the translator). False when Qt's
// Russian catalogue is not installed; the dialogs then stay in Qt's English.
bool LoadQtTranslations(QObject* application);

}  // namespace kv

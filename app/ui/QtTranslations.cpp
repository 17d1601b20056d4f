/*
 * Loads Qt's Russian catalogue and installs it on the application; when either step fails no
 * translator is left behind.
 */
#include "app/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

bool LoadQtTranslations(QObject* application) {
    auto* translator = new QTranslator(application);
    // "qt_ru" pulls in qtbase_ru, where the dialogs' texts live.
    const bool loaded = translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                                         QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // installTranslator takes no ownership: an installed translator is freed by its parent, a
    // rejected one right here.
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace kv

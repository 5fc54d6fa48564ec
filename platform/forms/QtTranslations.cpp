/*
 * Loads Qt's own translation catalogue for a locale and installs it on the running application,
 * parented to the application instance.
 */
#include "platform/forms/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace forms {

QTranslator* LoadQtTranslations(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt Widgets keeps its dialogs' texts in qtbase.
    if (translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    // When loading or installing fails, the translator is deleted here, and the caller receives
    // null.
    delete translator;
    return nullptr;
}

}  // namespace forms

#include <QColorDialog>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

#include "platform/forms/QtTranslations.h"

namespace {

// The texts of a colour dialog's labels, joined.
QString DialogLabels() {
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return texts.join('|');
}

TEST(QtTranslations, ColourDialogInTheUsersLanguage) {
    struct Case {
        const char* locale;
        const char* label;  // the custom colours' label
        bool found;         // Qt has translations for the language
    };
    const Case cases[] = {
        {"de_DE", "&Benutzerdefinierte Farben", true},
        {"de_AT", "&Benutzerdefinierte Farben", true},  // the language's file serves its countries
        {"en_US", "&Custom colors", false},  // Qt speaks English without a file
        {"C", "&Custom colors", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QTranslator* loaded = forms::LoadQtTranslations(QLocale(c.locale));
        EXPECT_EQ(loaded != nullptr, c.found);
        EXPECT_TRUE(DialogLabels().contains(c.label)) << DialogLabels().toStdString();
        if (loaded) {
            QCoreApplication::removeTranslator(loaded);
            delete loaded;
        }
    }
    // Nothing left behind: the dialog is English again.
    EXPECT_TRUE(DialogLabels().contains("&Custom colors"));
}

}  // namespace

#pragma once
// Qt's own texts, such as the colour dialog's, in the user's language. The
// program's own texts are not translated.
class QLocale;
class QTranslator;

namespace forms {

// Installs Qt's translations for the locale on the running application, which
// owns them; null when Qt has none for it (not installed, or no such language).
QTranslator* LoadQtTranslations(const QLocale& locale);

}  // namespace forms

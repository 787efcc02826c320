#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace {

// Qt would act on arguments such as -style and -platform, so it is given none.
int argumentCount = 1;
char programName[] = "ostrana";
char* argumentTexts[] = {programName, nullptr};

} // namespace

Application::Application() : QApplication(argumentCount, argumentTexts)
{
    // The locale also gives the choosers their natural order, which the C locale lacks.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (qtTranslation.load(QStringLiteral("qtbase_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslation);

    // Nothing can exist below /dev/null, so the shared QtProject.conf is neither read nor written.
    // This has no effect on the Windows registry: FileDialogSettingsGuard looks after that.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

#include "capplication.h"
#include "cglobalsettings.h"
#include "startup.h"

int main(int argc, char *argv[])
{
    // The settings come first: the application object reads the preferences
    // from the settings folder they create.
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();

    CApplication app(argc, argv);
    // The stored passwords need the application object for the credential store.
    CGlobalSettings::loadSecrets();

    return runMainWindow(QGLFormat::openGLVersionFlags());
}

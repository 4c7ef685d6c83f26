#include "startup.h"

#include "cglobalsettings.h"
#include "crunfolder.h"
#include "mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

bool hasOpenGL15(QGLFormat::OpenGLVersionFlags versions)
{
    return versions.testFlag(QGLFormat::OpenGL_Version_1_5);
}

int runMainWindow(QGLFormat::OpenGLVersionFlags versions)
{
    if (!hasOpenGL15(versions)) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Warning"),
                              QCoreApplication::translate(
                                  "main", "Your platform does not support OpenGL 1.5"),
                              QMessageBox::Ok);
        return -1;
    }
    CGlobalSettings::vellumPath = QCoreApplication::applicationDirPath();

    int code = 0;
    {
        MainWindow window;
        // The file named after "-o" opens once the window is up.
        QTimer::singleShot(100, &window, &MainWindow::openFileOnStart);
        if (CGlobalSettings::bMaxmized)
            window.showMaximized();
        else
            window.show();
        code = QApplication::exec();
    }
    if (MainWindow::loadLeftBehind()) {
        // The window has saved everything. A worker stuck in the kernel would
        // hold the process for ever in the thread pool's end, so it ends here.
        CRunFolder::remove();
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}

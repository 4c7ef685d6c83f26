#pragma once

#include <QGLFormat>

// Whether the OpenGL versions a platform offers include 1.5, the least the
// view needs.
bool hasOpenGL15(QGLFormat::OpenGLVersionFlags versions);

// Start-up once the application object exists: without OpenGL 1.5 says so
// and returns -1 without building a window; otherwise builds and shows the
// main window (maximised when it was at the last exit), runs the event loop
// and returns its exit code once the window has saved and gone.
int runMainWindow(QGLFormat::OpenGLVersionFlags versions);

#pragma once

#include <qopengl.h>

class QGLContext;

// Entry points that are resolved at run time from the current OpenGL context.
// There is one process-wide instance (getGLExtensionFunctions()); every field
// stays null until resolve() has found it.
struct GLExtensionFunctions
{
    bool resolve(const QGLContext *context);

    // Entries 1 to 10 (framebuffer objects) are all present.
    bool fboSupported() const;
    // Entries 11 to 18 (OpenGL 1.5 buffer objects, textures) are all present.
    bool openGL15Supported() const;

    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;

    PFNGLACTIVETEXTUREPROC glActiveTexture = nullptr;
    PFNGLTEXIMAGE3DPROC glTexImage3D = nullptr;
    PFNGLGENBUFFERSPROC glGenBuffers = nullptr;
    PFNGLBINDBUFFERPROC glBindBuffer = nullptr;
    PFNGLBUFFERDATAPROC glBufferData = nullptr;
    PFNGLDELETEBUFFERSPROC glDeleteBuffers = nullptr;
    PFNGLMAPBUFFERPROC glMapBuffer = nullptr;
    PFNGLUNMAPBUFFERPROC glUnmapBuffer = nullptr;

    PFNGLBUFFERSUBDATAPROC glBufferSubData = nullptr;
};

GLExtensionFunctions &getGLExtensionFunctions();

// True when the driver's extension list names "GL_EXT_framebuffer_object";
// decides whether renderers use buffer objects and the view uses shaders.
// Reads GL_EXTENSIONS of the current context.
bool necessaryExtensionsSupported();
// The same test on a given space-separated list; a null list has no names.
bool necessaryExtensionsSupported(const char *extensionList);

// Symmetric perspective frustum on the current matrix.
void perspectiveGL(double fovY, double aspect, double zNear, double zFar);

/*
 * Fetches OpenGL entry points by name, keeps them in one shared record and tells which features
 * can be used. resolve() fills the record, and the two group queries only test the pointers it
 * left there. necessaryExtensionsSupported() reads the current context's extension string instead,
 * so its answer does not depend on resolve() having run. perspectiveGL() uses neither and
 * multiplies a projection onto the current matrix.
 */
#include "glextensionfunctions.h"

#include <QGLContext>
#include <cmath>
#include <cstring>

namespace {

template<typename T> void lookUp(const QGLContext *context, T &entry, const char *name, bool &all)
{
    // Without a context the entry is set to null, even if an earlier call had found it.
    entry = reinterpret_cast<T>(context ? context->getProcAddress(QLatin1String(name)) : nullptr);
    if (!entry)
        all = false;
}

// Whole-token match in a space-separated list: a longer name that merely
// begins with `name` does not count.
bool listHasToken(const char *list, const char *name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    const char *p = list;
    while (*p) {
        // Looking for "GL_a" in "GL_ab GL_a", the first token fails because the character after
        // four matching ones is 'b'; the second ends at the terminator and matches.
        if (std::strncmp(p, name, length) == 0 && (p[length] == ' ' || p[length] == '\0'))
            return true;
        const char *space = std::strchr(p, ' ');
        if (!space)
            break;
        p = space + 1;
    }
    return false;
}

} // namespace

bool GLExtensionFunctions::resolve(const QGLContext *context)
{
    bool all = true;
    lookUp(context, glGenFramebuffersEXT, "glGenFramebuffersEXT", all);
    lookUp(context, glGenRenderbuffersEXT, "glGenRenderbuffersEXT", all);
    lookUp(context, glBindRenderbufferEXT, "glBindRenderbufferEXT", all);
    lookUp(context, glRenderbufferStorageEXT, "glRenderbufferStorageEXT", all);
    lookUp(context, glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT", all);
    lookUp(context, glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT", all);
    lookUp(context, glBindFramebufferEXT, "glBindFramebufferEXT", all);
    lookUp(context, glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT", all);
    lookUp(context, glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT", all);
    lookUp(context, glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT", all);
    lookUp(context, glActiveTexture, "glActiveTexture", all);
    lookUp(context, glTexImage3D, "glTexImage3D", all);
    lookUp(context, glGenBuffers, "glGenBuffers", all);
    lookUp(context, glBindBuffer, "glBindBuffer", all);
    lookUp(context, glBufferData, "glBufferData", all);
    lookUp(context, glDeleteBuffers, "glDeleteBuffers", all);
    lookUp(context, glMapBuffer, "glMapBuffer", all);
    lookUp(context, glUnmapBuffer, "glUnmapBuffer", all);
    lookUp(context, glBufferSubData, "glBufferSubData", all);
    // One missing name makes this false, yet the group queries can still be true: glBufferSubData,
    // for instance, belongs to neither group.
    return all;
}

bool GLExtensionFunctions::fboSupported() const
{
    return glGenFramebuffersEXT && glGenRenderbuffersEXT && glBindRenderbufferEXT
        && glRenderbufferStorageEXT && glDeleteFramebuffersEXT && glDeleteRenderbuffersEXT
        && glBindFramebufferEXT && glFramebufferTexture2DEXT && glFramebufferRenderbufferEXT
        && glCheckFramebufferStatusEXT;
}

bool GLExtensionFunctions::openGL15Supported() const
{
    return glActiveTexture && glTexImage3D && glGenBuffers && glBindBuffer && glBufferData
        && glDeleteBuffers && glMapBuffer && glUnmapBuffer;
}

GLExtensionFunctions &getGLExtensionFunctions()
{
    // Built on the first call with null fields; callers share it by reference, so one resolve()
    // serves them all.
    static GLExtensionFunctions functions;
    return functions;
}

bool necessaryExtensionsSupported()
{
    // A core-profile context, or none current, answers null here; it then
    // gets no buffers.
    return necessaryExtensionsSupported(
            reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)));
}

bool necessaryExtensionsSupported(const char *extensionList)
{
    return listHasToken(extensionList, "GL_EXT_framebuffer_object");
}

void perspectiveGL(double fovY, double aspect, double zNear, double zFar)
{
    const double pi = 3.1415926535897932384626433832795f;
    // Half the angle, in degrees, gives half the height of the near plane. For fovY 90, aspect 2
    // and zNear 1 this is tan(45°) = 1, so the plane spans -1 to 1 vertically and -2 to 2
    // horizontally.
    const double fH = std::tan(fovY / 360 * pi) * zNear;
    const double fW = fH * aspect;
    glFrustum(-fW, fW, -fH, fH, zNear, zFar);
}

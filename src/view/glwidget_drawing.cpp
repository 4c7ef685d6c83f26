/*
 * Draws a frame of the view with fixed-function OpenGL and, where the extensions allow, three
 * shader programs. paintEvent sets GL up before the first frame and calls paintGL, which first
 * draws for picking while the mouse is inside, then clears and draws the visible picture. In the
 * model views the order matters: the models fill the depth and stencil buffers, the depth under
 * the cursor is read before the platform is drawn, and the stencil counts then cut out the
 * selection's outline. init3D starts both passes and keeps the matrices and viewport that turn
 * that depth into a point.
 */
#include "glwidget.h"

#include "clayermesh.h"
#include "crodhelper.h"
#include "csupportobject.h"
#include "ctoplayermesh.h"
#include "glextensionfunctions.h"
#include "glwidget_p.h"
#include "mesh.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"
#include "vborender.h"
#include "vcresources.h"

#include <QDebug>
#include <QGLShaderProgram>
#include <QPainter>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

using namespace GLWidgetPrivate;

namespace {

constexpr float kPi = 3.1415926535897932384626433832795f;

// Vertex and fragment files alternate: initShaders takes an even index for a vertex shader and an
// odd one for a fragment shader, and program p is linked from entries 2p and 2p + 1. A new entry
// must keep this pairing.
const char *const kShaderFiles[6] = {
    ":/new/prefix/shaders/objectShader.vsh",         ":/new/prefix/shaders/objectShader.fsh",
    ":/new/prefix/shaders/objectLoadShader.vsh",     ":/new/prefix/shaders/objectLoadShader.fsh",
    ":/new/prefix/shaders/objectOverhangShader.vsh", ":/new/prefix/shaders/objectOverhangShader.fsh",
};

void setColour(const QColor &c, float brightness, float alpha)
{
    glColor4f(float(c.redF()) * brightness, float(c.greenF()) * brightness,
              float(c.blueF()) * brightness, alpha);
}

// The overhang shader finds the faces that need support in the normals: a
// face whose three corners have a normal that, turned with the object, points
// up more steeply than cosAngle (the stored normals point into the solid, so
// the face looks down) and stand above the first millimetre gets its normals
// at twice their length; the mesh's normals are unit or zero, and lighting
// normalises them. Worked out once per rotation, angle and upload instead of
// for every vertex of every frame; an upload from the mesh clears the marks.
void markOverhangs(mesh *m, vboRender *r, const float *rotation, float cosAngle)
{
    // The key is the nine rotation values followed by the cosine, ten floats in all. While it
    // equals the key of the normals last written, the buffer already holds the right marks and
    // nothing is done.
    QVector<float> key(rotation, rotation + 9);
    key << cosAngle;
    if (!r->usesBuffers() || r->writtenNormalsKey() == key)
        return;
    const glm::mat3 turn = glm::make_mat3(rotation);
    const glm::vec3 *normals = m->getNormals()->constData();
    const glm::vec3 *vertices = m->getTransformedVertexes()->constData();
    const int total = r->vertexCount();
    // The three counts can differ, so only indices present in both mesh arrays and in the buffer
    // are read.
    const int known = std::min({ total, m->getNormals()->size(),
                                 m->getTransformedVertexes()->size() });
    // Comparing t.z with cosAngle times the length spares a division, and the length test keeps
    // zero normals from passing. The height is taken from the transformed vertices, while the
    // normals are turned here.
    auto passes = [&](int i) {
        const glm::vec3 t = turn * normals[i];
        const float length = glm::length(t);
        return vertices[i].z > 1.0f && length > 0.0f && t.z > cosAngle * length;
    };
    r->writeNormals(
            [&](float *out) {
                glm::vec3 *o = reinterpret_cast<glm::vec3 *>(out);
                const int faces = known / 3;
                // The work is cut by faces, not by vertices, so no slice boundary falls inside a
                // triangle and each slice writes only its own range of the output.
                inSlices(faces, 1 << 16, [&](int begin, int end) {
                    for (int i = 3 * begin; i < 3 * end; i += 3) {
                        // One failing corner leaves the whole face unmarked, so a face is marked
                        // entirely or not at all.
                        const float f = passes(i) && passes(i + 1) && passes(i + 2) ? 2.0f : 1.0f;
                        o[i] = f * normals[i];
                        o[i + 1] = f * normals[i + 1];
                        o[i + 2] = f * normals[i + 2];
                    }
                });
                // Vertices left over after the last whole triangle keep their plain normals: with
                // 8 known vertices there are 2 faces, and indices 6 and 7 are copied here.
                for (int i = 3 * faces; i < known; ++i)
                    o[i] = normals[i];
                // The rest of the buffer gets zero normals, so every vertex it holds is written.
                for (int i = known; i < total; ++i)
                    o[i] = glm::vec3(0.0f);
            },
            key);
}

} // namespace

// ---- GL set-up ------------------------------------------------------------

void GLWidget::initializeGL()
{
    glDrawBuffer(GL_BACK);
    qglClearColor(palette().color(backgroundRole()));
    // A false result is no error for the view: m_bShaders stays false and paintGL then binds no
    // program, leaving the drawing to the fixed pipeline.
    m_bShaders = initShaders();
    m_bInitialized = true;
}

// Either all three programs are linked or none is kept: a compile or link failure goes through
// deleteShaders, which also frees what earlier rounds made. Needs the current GL context, as
// initializeGL has it.
bool GLWidget::initShaders()
{
    if (!necessaryExtensionsSupported())
        return false;
    vcInitResources();
    for (int i = 0; i < 6; ++i) {
        m_shaders[i] = new QGLShader(i % 2 ? QGLShader::Fragment : QGLShader::Vertex, context());
        if (!m_shaders[i]->compileSourceFile(QString::fromLatin1(kShaderFiles[i]))) {
            qDebug() << Q_FUNC_INFO << kShaderFiles[i] << m_shaders[i]->log();
            deleteShaders();
            return false;
        }
    }
    // Program p takes shaders 2p and 2p + 1, so p = 2, the overhang program, gets entries 4 and 5.
    QGLShaderProgram **programs[3] = { &m_objectProgram, &m_loadProgram, &m_overhangProgram };
    for (int p = 0; p < 3; ++p) {
        *programs[p] = new QGLShaderProgram(context());
        (*programs[p])->addShader(m_shaders[2 * p]);
        (*programs[p])->addShader(m_shaders[2 * p + 1]);
        if (!(*programs[p])->link()) {
            qDebug() << Q_FUNC_INFO << (*programs[p])->log();
            deleteShaders();
            return false;
        }
    }
    return true;
}

// Also works on a half-made set, since deleting a null pointer does nothing. Every pointer is
// nulled afterwards, so paintGL's null test of m_objectProgram holds and a second call does
// nothing.
void GLWidget::deleteShaders()
{
    delete m_objectProgram;
    delete m_loadProgram;
    delete m_overhangProgram;
    m_objectProgram = m_loadProgram = m_overhangProgram = nullptr;
    for (QGLShader *&s : m_shaders) {
        delete s;
        s = nullptr;
    }
    m_bShaders = false;
}

// Puts the GL state back to a known start, so init3D calls it before each pass and not only after
// a change of size. It also clears the buffers, and it leaves the modelview matrix selected. The
// stencil test, the polygon mode and the colour mask are not reset here, so whoever changes them
// has to restore them.
void GLWidget::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = { 0.2f, 0.2f, 1.0f, 1.0f };
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glDisable(GL_RESCALE_NORMAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearStencil(0);
    glClearDepth(1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(m_camera.projection(w, h)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLWidget::init3D()
{
    // The whole framebuffer: in device pixels, not widget pixels.
    const QSize frame = frameSize();
    const int w = frame.width(), h = frame.height();
    // The max keeps a view of zero width or height from dividing by zero. A view 400 widget pixels
    // wide with an 800 pixel frame gets the scale 2.
    m_frameScale = glm::vec2(float(w) / float(std::max(width(), 1)),
                             float(h) / float(std::max(height(), 1)));
    resizeGL(w, h);
    m_modelView = m_camera.modelView();
    m_projection = m_camera.projection(w, h);
    // resizeGL has left the modelview matrix selected, so this load goes there and not into the
    // projection.
    glLoadMatrixf(glm::value_ptr(m_modelView));
    // Together with the two matrices stored above, this is what captureSurfacePoint needs to turn
    // a pixel and its depth back into a point; all three must belong to the frame whose depth is
    // read.
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

// ---- drawing --------------------------------------------------------------

void GLWidget::drawObject(printableObject *obj, float brightness)
{
    glPushMatrix();
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        mesh *m = obj->getMeshByInd(i);
        vboRender *r = rendererOf(m);
        obj->setColorIndex(i);
        // Brightness 0 means "keep the current colour", not black: the grey objects, the black
        // first pass of the transparent view and the outline set their own colour before the call.
        // The alpha of 0 has no effect, as blending is either off here or adds with GL_ONE,
        // GL_ONE.
        if (brightness != 0.0f)
            setColour(m_modelColors[obj->getColorIndex()], brightness, 0.0f);
        // The marks must be in the buffer before the mesh is rendered. They use m_overhangMatrix,
        // which paintGL fills for the current object just before drawing it.
        if (r && m_bMarkOverhangs)
            markOverhangs(m, r, m_overhangMatrix, m_overhangCos);
        if (r)
            r->render(GL_TRIANGLES);
    }
    glPopMatrix();
}

// A null column or one without a mesh draws nothing. Columns take model colour 2, and in the
// overhang view they are marked with their owner's rotation, so they must be drawn right after
// that object.
void GLWidget::drawSupport(CSupportObject *support, float brightness)
{
    mesh *m = support ? support->getMesh() : nullptr;
    if (!m)
        return;
    glPushMatrix();
    vboRender *r = rendererOf(m);
    if (brightness != 0.0f)
        setColour(m_modelColors[2], brightness, 0.0f);
    if (r && m_bMarkOverhangs)
        markOverhangs(m, r, m_overhangMatrix, m_overhangCos);
    if (r)
        r->render(GL_TRIANGLES);
    glPopMatrix();
}

bool GLWidget::checkPlatform(printableObject *obj) const
{
    const glm::vec3 machine = m_camera.machineSize();
    return scene::footprintOn(obj, machine.x, machine.y);
}

bool GLWidget::isPrintable(printableObject *obj) const
{
    return scene::fitsMachine(obj, m_camera.machineSize());
}

void GLWidget::paintEvent(QPaintEvent *)
{
    // Returning without a swap leaves the last picture on the screen while frames are held.
    if (!isValid() || m_bHoldFrames)
        return;
    // glInit makes the context current and calls initializeGL, which sets the flag, so this runs
    // once.
    if (!m_bInitialized)
        glInit();
    makeCurrent();
    paintGL();
    if (!m_bRectZoom) {
        swapBuffers();
        return;
    }
    // The zoom rectangle over the GL image; ending the painter shows the frame.
    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::black), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(m_zoomRect);
    painter.restore();
    painter.end();
}

void GLWidget::paintGL()
{
    ++m_framesDrawn;
    init3D();

    // Picking into the back buffer; the visible frame replaces it below.
    m_hoveredSupport = nullptr;
    // Starts from the object hovered in the last frame. With the support tool on it is taken again
    // below, after the objects and before the columns are drawn for picking.
    m_supportOwner = m_hovered;
    // There are three cases: inside the view, the frame picks; outside with x not negative, the
    // hover is cleared; with a negative x, such as the initial -1, neither branch runs and
    // m_hovered stays as it was.
    const bool inside = m_iMouseX >= 0 && m_iMouseY >= 0 && m_iMouseX < width()
        && m_iMouseY < height();
    m_pickedAt = QPoint(m_iMouseX, m_iMouseY);
    if (inside) {
        // Pick colours must reach the framebuffer unchanged, so no shader program may be bound.
        // The pointer is null when the shaders could not be made.
        if (m_objectProgram)
            m_objectProgram->release();
        beginPicking();
        drawObjectsForSelecting();
        if (m_bSupport) {
            m_supportOwner = m_hovered;
            drawSupportForSelecting();
        }
        if (m_bScaling) {
            // The scaler gets frame pixels counted from the bottom left, not the widget pixels of
            // the mouse event.
            const QPoint at = framePixel(m_iMouseX, m_iMouseY);
            m_scaler->onMouseMove(at.x(), at.y());
            m_scaler->checkSelection();
        }
        endPicking();
    } else if (m_iMouseX >= 0) {
        // The cursor left the view: nothing is under it.
        m_hovered = nullptr;
        m_supportOwner = nullptr;
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Set up again because picking has changed GL state. The stencil test enabled just above
    // survives this, as resizeGL does not touch it.
    init3D();

    if (m_iViewMode == viewLayers) {
        glPushMatrix();
        if (m_bShaders)
            m_objectProgram->bind();
        drawGCode();
        if (m_bShaders)
            m_objectProgram->release();
        glPopMatrix();
    } else {
        // Every fragment passes, and all three operations add one, also where the depth test
        // fails. Each pixel thus counts the surfaces lying over it, hidden ones included, and
        // stays 0 outside all silhouettes. The X-ray bands and the outline in drawSelection both
        // read these counts.
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_INCR, GL_INCR, GL_INCR);
        QGLShaderProgram *program = nullptr;
        if (m_bShaders) {
            if (m_iViewMode == viewOverhang) {
                program = m_overhangProgram;
                program->bind();
                const float angle = m_profile ? m_profile->getSupportAngle() : 90.0f;
                // An angle of 60 gives cos 30 = 0.866, so faces whose turned normal lies within 30
                // degrees of straight up are marked. Without a profile the angle of 90 gives cos 0
                // = 1, a limit that practically no normal exceeds.
                m_overhangCos = std::cos((90.0f - angle) * kPi / 180.0f);
                m_bMarkOverhangs = true;
            } else {
                program = m_objectProgram;
                program->bind();
            }
        }
        if (m_scene) {
            for (int i = 0; i < m_scene->getObjectCount(); ++i) {
                printableObject *obj = m_scene->getObjectByInd(i);
                // The hovered object wins over the selected one and gets 1.2. With anything
                // hovered or selected, the remaining objects drop to 0.8, while the selected one
                // keeps 1.0.
                float b = 1.0f;
                if (obj == m_hovered)
                    b = 1.2f;
                else if ((m_hovered || m_selected) && obj != m_selected)
                    b = 0.8f;

                // The transparent and X-ray effects are started by the selected object, or by
                // every object when none is selected. The GL state they change is put back only
                // after the loop.
                if (obj == m_selected || !m_selected) {
                    if (m_iViewMode == viewTransparent) {
                        // First the silhouette is filled with opaque black, so the additive
                        // drawing that follows starts from zero instead of the white background.
                        // With the depth test off each wall then adds half its colour, and a front
                        // and a back wall together come to the full colour.
                        glColor4f(0, 0, 0, 0);
                        drawObject(obj, 0.0f);
                        for (int k = 0; k < obj->getSupportCount(); ++k)
                            drawSupport(obj->getSupportObjByInd(k), 0.0f);
                        glEnable(GL_BLEND);
                        glBlendFunc(GL_ONE, GL_ONE);
                        glDisable(GL_DEPTH_TEST);
                        b /= 2.0f;
                    } else if (m_iViewMode == viewXRay) {
                        // No colour is written: the object only raises the stencil counts, which
                        // are coloured band by band after the loop.
                        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                        glStencilOp(GL_INCR, GL_INCR, GL_INCR);
                        glEnable(GL_STENCIL_TEST);
                    }
                }
                // Must come before drawObject and drawSupport, which read the matrix for the
                // marks.
                if (m_bMarkOverhangs)
                    obj->getMatrix(m_overhangMatrix);
                if (isPrintable(obj)) {
                    drawObject(obj, b);
                    for (int k = 0; k < obj->getSupportCount(); ++k) {
                        CSupportObject *s = obj->getSupportObjByInd(k);
                        // Only the remove tool (code 3) lights the column under the cursor: on a
                        // hovered object its brightness goes from 1.2 to 1.5.
                        const bool lit = m_iSupportControl == 3 && s == m_hoveredSupport;
                        drawSupport(s, lit ? b + 0.3f : b);
                    }
                } else {
                    glColor4f(0.5f * b, 0.5f * b, 0.5f * b, 0.8f * b);
                    drawObject(obj, 0.0f);
                    for (int k = 0; k < obj->getSupportCount(); ++k)
                        drawSupport(obj->getSupportObjByInd(k), 0.0f);
                }
            }
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_BLEND);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // Must be off before drawSelection draws the selected object again: m_overhangMatrix then
        // holds the rotation of the last object in the loop, and the marks would be rewritten for
        // the wrong one.
        m_bMarkOverhangs = false;
        if (m_iViewMode == viewXRay) {
            // The bands in their own colours, not lit by whatever normal
            // the last mesh left current.
            if (program) {
                program->release();
                program = nullptr;
            }
            glPushMatrix();
            glLoadIdentity();
            glEnable(GL_STENCIL_TEST);
            // The bands only read the counts. Changing them here would spoil the zero test of the
            // outline drawn later.
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glDisable(GL_DEPTH_TEST);
            auto band = [](int n, float r, float g, float b) {
                glStencilFunc(GL_EQUAL, n, 255);
                glColor4f(r, g, b, 1.0f);
                glBegin(GL_QUADS);
                glVertex3f(-1000, -1000, -10);
                glVertex3f(1000, -1000, -10);
                glVertex3f(1000, 1000, -10);
                glVertex3f(-1000, 1000, -10);
                glEnd();
            };
            // A line of sight right through a closed mesh crosses an even number of surfaces, so
            // even counts are bluish and odd ones red. Count 2 gives (0.2, 0.2, 0.4); channels
            // above 1 are clamped, as at 14. Pixels with a count of 0 or above 14 get no band.
            for (int n = 2; n <= 14; n += 2)
                band(n, n / 10.0f, n / 10.0f, n / 5.0f);
            for (int n = 1; n <= 13; n += 2)
                band(n, n / 10.0f, 0.0f, 0.0f);
            glPopMatrix();
            glDisable(GL_STENCIL_TEST);
            glEnable(GL_DEPTH_TEST);
        }
        if (program)
            program->release();
        // The transparent view has left additive blending set, so the usual function is restored
        // before the platform is drawn.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }

    // The surface under the cursor is the models', read before the platform
    // is drawn: seen from below, its grid lies in front of them.
    captureSurfacePoint();
    drawMachine();
    if (m_iViewMode != viewLayers && m_scene) {
        // The preview stands under the cursor of this very frame, and is drawn
        // over everything, the platform included.
        placeRodHelper();
        drawRodHelper();
    }

    if (m_iViewMode == viewLayers) {
        glDisable(GL_DEPTH_TEST);
        glPushMatrix();
        // With the camera taken out, the text keeps its place in front of the eye however the view
        // is turned.
        glLoadIdentity();
        glTranslatef(0.0f, -4.0f, -10.0f);
        qglColor(QColor(60, 60, 60, 255));
        QFont font(QStringLiteral("helvetica"), 12, 75, true);
        renderText(0.0, 0.0, 1.0, tr("Loading toolpath for visualization..."), font);
        glPopMatrix();
        return;
    }
    if (m_scene)
        drawSelection();
}

// Needs a scene, which the caller checks: m_scene is used below without a test.
void GLWidget::drawSelection()
{
    if (!m_selected)
        return;
    printableObject *obj = m_selected;
    float x = 0, y = 0, w = 0, d = 0, h = 0;
    obj->getPosition(&x, &y);
    obj->getSize(&w, &d, &h);

    float hx = w / 2.0f, hy = d / 2.0f;
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    // The corners run counter-clockwise seen from above, so with culling on the shade does not
    // show from below the platform.
    auto footprint = [&](float z) {
        glBegin(GL_QUADS);
        glVertex3f(-hx, hy, z);
        glVertex3f(-hx, -hy, z);
        glVertex3f(hx, -hy, z);
        glVertex3f(hx, hy, z);
        glEnd();
    };
    glColor4f(0, 0, 0, 0.12f);
    footprint(0.11f);
    float ex = 0, ey = 0;
    m_scene->getObjectExtend(&ex, &ey);
    hx += ex;
    hy += ey;
    glColor4f(0, 0, 0, 0.05f);
    // The wider shade, grown by the scene's object margin, lies 0.01 lower than the first. Where
    // the depth test is on, it therefore does not darken the inner area a second time when seen
    // from above.
    footprint(0.1f);
    glDisable(GL_CULL_FACE);
    glPopMatrix();

    if (m_bRotation) {
        glPushMatrix();
        // The rotater is drawn about the object's centre at half its height. The scaler below gets
        // no such offset.
        glTranslatef(x, y, h / 2.0f);
        m_rotater->onDraw();
        glPopMatrix();
    }
    if (m_bScaling) {
        glPushMatrix();
        m_scaler->onDraw();
        glPopMatrix();
    }

    // Outline: the wire frame shows only outside every drawn silhouette,
    // where the stencil count is still 0.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glStencilFunc(GL_EQUAL, 0, 255);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Lines two pixels wide reach past the silhouette's edge, and that part is what passes the
    // zero test.
    glLineWidth(2.0f);
    glColor4f(1, 1, 1, 0.5f);
    drawObject(obj, 0.0f);
    for (int k = 0; k < obj->getSupportCount(); ++k)
        drawSupport(obj->getSupportObjByInd(k), 0.0f);
    // Must be restored here: resizeGL does not reset it, so the next frame would otherwise come
    // out as wire frame.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

void GLWidget::captureSurfacePoint()
{
    // Both flags fall first, so each early return below leaves no point from an earlier frame.
    m_bSurfacePoint = false;
    m_bSurfaceOnPlatform = false;
    if (!m_bSupport || m_iMouseX < 0 || m_iMouseY < 0 || m_iMouseX >= width()
        || m_iMouseY >= height())
        return;
    GLfloat depth = 1.0f;
    const QPoint at = framePixel(m_iMouseX, m_iMouseY);
    glReadPixels(at.x(), at.y(), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Kept with the point so that it can be told later whether the mouse has moved since this
    // read.
    m_surfacePointAt = QPoint(m_iMouseX, m_iMouseY);
    // The depth buffer is cleared to 1, so a value below 1 means that something was drawn at this
    // pixel.
    if (!(depth < 1.0f)) {
        // No model there: the platform, where the cursor points at it.
        glm::vec3 p;
        const glm::vec3 machine = m_camera.machineSize();
        // The ray meets an endless plane, so the hit is also held to the machine's area: with a
        // width of 200, x must lie from -100 to 100.
        if (platformPoint(m_iMouseX, m_iMouseY, &p) && std::fabs(p.x) <= machine.x / 2
            && std::fabs(p.y) <= machine.y / 2) {
            m_surfacePoint = glm::vec3(p.x, p.y, 0.0f);
            m_bSurfacePoint = m_bSurfaceOnPlatform = true;
        }
        return;
    }
    float out[3];
    // The added 0.5 aims at the pixel's centre, where its depth was sampled.
    unproject(float(at.x()) + 0.5f, float(at.y()) + 0.5f, depth,
              glm::value_ptr(m_modelView), glm::value_ptr(m_projection), m_viewport, out);
    m_surfacePoint = glm::vec3(out[0], out[1], out[2]);
    // A projection that cannot be inverted gives infinities or NaN; such a point is not offered.
    m_bSurfacePoint = std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

void GLWidget::drawRodHelper()
{
    // The preview belongs to the add-rod tool alone (support code 1) and needs a mesh and a place
    // found for it.
    if (!m_rodHelper || !m_bRodVisible || m_iSupportControl != 1 || !m_rodHelper->getMesh())
        return;
    glPushMatrix();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    vboRender *r = rendererOf(m_rodHelper->getMesh());
    setColour(m_modelColors[2], 1.0f, 0.99f);
    if (m_bShaders)
        m_loadProgram->bind();
    if (r)
        r->render(GL_TRIANGLES);
    if (m_bShaders)
        m_loadProgram->release();
    glPopMatrix();
    glDisable(GL_BLEND);
}

void GLWidget::drawMachine()
{
    const glm::vec3 machine = m_camera.machineSize();
    const float W = machine.x, D = machine.y;
    glPushMatrix();
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    // A white cell every 10 mm from the centre with its lines on two sides,
    // clamped to the platform. All cells in one batch and all lines in one:
    // the lines lie above the cells, so the depth test gives the same
    // picture as drawing cell by cell, without a thousand tiny draws.
    auto clamp = [](float v, float limit) { return std::min(std::max(v, -limit), limit); };
    // One cell more than half the platform holds, so that a part cell at the edge is covered. A
    // width of 210 gives 11: cell 10 runs from 100 to 105 after clamping, and cell 11 shrinks to
    // nothing at 105.
    const int ni = int(W / 20.0f) + 1, nj = int(D / 20.0f) + 1;
    glLineWidth(2.0f);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    for (int i = -ni; i <= ni; ++i) {
        for (int j = -nj; j <= nj; ++j) {
            const float x0 = clamp(10.0f * i, W / 2), x1 = clamp(10.0f * i + 10.0f, W / 2);
            const float y0 = clamp(10.0f * j, D / 2), y1 = clamp(10.0f * j + 10.0f, D / 2);
            // Cells and lines lie just below z = 0, so the underside of a model standing on the
            // platform does not fight with them for depth.
            glVertex3f(x0, y0, -0.02f);
            glVertex3f(x1, y0, -0.02f);
            glVertex3f(x1, y1, -0.02f);
            glVertex3f(x0, y1, -0.02f);
        }
    }
    glEnd();
    glColor4ub(234, 234, 246, 255);
    glBegin(GL_LINES);
    for (int i = -ni; i <= ni; ++i) {
        for (int j = -nj; j <= nj; ++j) {
            const float x0 = clamp(10.0f * i, W / 2), x1 = clamp(10.0f * i + 10.0f, W / 2);
            const float y0 = clamp(10.0f * j, D / 2), y1 = clamp(10.0f * j + 10.0f, D / 2);
            // Each cell draws only its two low sides. The line along the platform's far edge comes
            // from the cells clamped to zero width or depth there, so the loop must run on to
            // them.
            glVertex3f(x0, y0, -0.01f);
            glVertex3f(x1, y0, -0.01f);
            glVertex3f(x0, y0, -0.01f);
            glVertex3f(x0, y1, -0.01f);
        }
    }
    glEnd();

    glColor4f(0.0f, 0.0f, 0.5f, 1.0f);
    glLineWidth(4.0f);
    glBegin(GL_LINES);
    // Three lines of 12 mm from the corner of lowest x and y, raised by 2 mm, show the directions
    // of z, x and y.
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2, 14);
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2 + 12, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2 + 12, 2);
    glEnd();

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LINE_SMOOTH);
    glPopMatrix();
}

void GLWidget::drawGCode()
{
    if (!m_layerMesh || !m_topLayerMesh || !m_firstLayerMesh)
        return;
    // Straight from the meshes' arrays: a buffer object would hold a second
    // copy of a preview that can take hundreds of MB (in the process itself
    // with a software renderer), and the arrays grow layer by layer.
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    // With a buffer still bound, GL would read the array pointers below as offsets into it. The
    // function pointer may be null where buffers are not supported.
    if (gl.glBindBuffer)
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPushMatrix();
    // All layers: each path's ribbons as one strip. The renderer keeps the
    // strips while the arrays grow and goes with them when they are cleared.
    const int all = m_layerMesh->getDrawCount();
    if (all > 0 && m_layerMesh->getVerticesPerSegment() == vboRender::kRibbonVertices) {
        vboRender *r = m_layerMesh->getVBO();
        if (!r) {
            r = vboRender::overClientArrays(m_layerMesh->getVertexArray(), all,
                                            m_layerMesh->getNormalArray(),
                                            m_layerMesh->getColorArray());
            m_layerMesh->setVBO(r);
        }
        // Growing arrays can move in memory, so the pointers and the count are handed over afresh
        // in every frame, also to a renderer just made.
        r->updateArray(m_layerMesh->getVertexArray(), m_layerMesh->getNormalArray(),
                       m_layerMesh->getColorArray(), all);
        r->renderRibbons(all);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (CLayerMesh *m : { m_layerMesh, static_cast<CLayerMesh *>(m_topLayerMesh),
                           static_cast<CLayerMesh *>(m_firstLayerMesh) }) {
        const int count = m->getDrawCount();
        // Skips the main mesh if its ribbons were drawn above, which would otherwise appear twice.
        // With another number of vertices per segment it is drawn here as plain triangles.
        if (count == 0 || (m == m_layerMesh && m->getVerticesPerSegment() == vboRender::kRibbonVertices))
            continue;
        glVertexPointer(3, GL_FLOAT, 0, m->getVertexArray());
        glNormalPointer(GL_FLOAT, 0, m->getNormalArray());
        glColorPointer(4, GL_FLOAT, 0, m->getColorArray());
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
    // Switched off again so that later draws do not read colours and normals from these arrays.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

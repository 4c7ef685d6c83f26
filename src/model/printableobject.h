#pragma once

#include "settingsrecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>
#include <glm/glm.hpp>

class CSupportHelper;
class CSupportObject;
class mesh;
class profile;

// One model on the build platform: its meshes (one per extruder part), its
// transform (position of the bounding-box centre on the platform, Euler
// rotation, scale along the platform axes), the bounds that result, its
// identifiers and colour, and the support columns standing under it.
// Placed vertices = scale x rotation x initial vertex, moved so that the box
// is centred on the position in x and y with its lowest point at z = 0.
class printableObject : public QObject
{
    Q_OBJECT
public:
    // The whole rotation as the object holds it: the angles in radians and the
    // matrix. After lay flat the matrix carries a turn the angles do not show,
    // so restoring an earlier rotation needs both.
    struct RotationState
    {
        glm::vec3 radians { 0.0f };
        glm::mat4 matrix { 1.0f };
    };

    explicit printableObject(const QString &fileName);
    ~printableObject() override;

    // The identifier the next constructed object takes.
    static int counterID;

    int getID() const { return m_iID; }
    // Gives a re-created object its former identifier and returns the number
    // its construction consumed to the counter.
    void setID(int id);
    int getCopiedFromID() const { return m_iCopiedFromID; }
    void setCopiedFromID(int id) { m_iCopiedFromID = id; }
    QString getFileName() const { return m_sFileName; }
    void setFileName(const QString &fileName) { m_sFileName = fileName; }
    int getColorIndex() const { return m_iColorIndex; }
    void setColorIndex(int index);

    mesh *createNewMesh();
    void addMesh(printableObject *other, bool process);
    int getMeshCount() const { return m_meshes.size(); }
    mesh *getMeshByInd(int index) const;
    mesh *getLastMesh() const;
    void deleteLastMesh();
    void copyObject(printableObject *source, int from, int to);

    void setPosition(float x, float y, bool apply);
    void getPosition(float *x, float *y) const;
    void setRotation(float degrees, char axis, bool apply);
    void setRotation(float x, float y, float z, bool apply);
    void setRotation(bool apply);
    // Whole degrees, rounded half away from zero.
    void getRotation(float *x, float *y, float *z) const;
    RotationState getRotationState() const { return { m_rotation, m_rotationMatrix }; }
    void setRotationState(const RotationState &state, bool apply);
    void setScale(float value, char axis, bool uniform, bool apply);
    void setScale(float x, float y, float z, bool apply);
    void getScale(float *x, float *y, float *z) const;
    void resetScale();
    void resetRotation();
    void processMatrix(bool translateOnly);
    void postProcessAfterLoad();
    // After copyObject took a vertex range: the initial size and the bounds
    // become those of the vertices this object holds, which then stand
    // centred on its position (or stay where they are when the caller lays
    // them out next anyway, such as scene::appendNewObjects).
    void fitBoundsToVertices(bool moveVertices = true);

    void getSize(float *x, float *y, float *z) const;
    void getInitSize(float *x, float *y, float *z) const;
    void getMinimum(float *x, float *y, float *z) const;
    void getMaximum(float *x, float *y, float *z) const;
    void getDrawOffset(float *x, float *y, float *z) const;
    float getBoundaryCircle() const { return m_fBoundaryCircle; }
    // Upper-left 3 x 3 of the rotation matrix, column after column.
    void getMatrix(float *values) const;
    // Largest uniform scale at which the object, where it stands, fits the
    // platform (width, depth, height). Limits that are not positive numbers
    // are ignored; with none left the scale stays as it was.
    void scaleUpTo(float *platform);
    void layFlat(bool apply, float *x, float *y, float *z);

    // Support columns. While support editing is open there is one overhang
    // analyser per mesh; they follow moves of the object, and one that no
    // longer matches its mesh (rotated, scaled, another vertex count) is made
    // again before it is asked.
    void updateSupportHelper(bool build);
    int getSupportHelperCount() const { return m_supportHelpers.size(); }
    void createAllSupport(profile *settingsProfile);
    void createAllSupport(const supportSettings *settings);
    CSupportObject *createSupport(const glm::vec4 &point, profile *settingsProfile);
    CSupportObject *createSupport(const glm::vec4 &point, const supportSettings *settings);
    CSupportObject *createSupport(float x, float y, float z, profile *settingsProfile);
    CSupportObject *createSupport(float x, float y, float z, const supportSettings *settings);
    bool getRodCoordinates(float x, float y, float z, glm::vec4 *out);
    // A column from a point under an overhang (on the model or the platform)
    // up to the lowest overhang any mesh has right above it.
    bool getRodAbove(float x, float y, float z, glm::vec4 *out);
    // The same with the rod first, as the 3D view calls it.
    bool getRodCoordinates(glm::vec4 *rod, float x, float y, float z)
    {
        return getRodCoordinates(x, y, z, rod);
    }
    void restoreSupport(glm::vec2 position, QVector<glm::vec2> *relatives, QVector<float> *tops,
                        QVector<float> *feet, QVector<supportSettings> *settings,
                        QVector<CSupportObject *> *out = nullptr);
    void copySupport(printableObject *source);
    void removeSupport(CSupportObject *column);
    void removeAllSupport();
    bool isObjectHasSupport() const { return !m_supports.isEmpty(); }
    int getSupportCount() const { return m_supports.size(); }
    CSupportObject *getSupportObjByInd(int index) const;
    CSupportObject *getSupportObjByID(int id) const;
    // Takes the column out of the list without destroying it and returns the
    // index it had (-1, and nothing taken, when it is not one of ours); the
    // caller owns it until insertSupport gives it back.
    int takeSupport(CSupportObject *column);
    // Puts a taken column back at index (clamped to the list), moved to where
    // the object stands now; the object owns it again.
    void insertSupport(int index, CSupportObject *column);
    // The support file beside the model: position, column count and one entry
    // per column. Writing replaces the file only once all of it is written;
    // a missing or damaged file adds no column. Both report failure.
    bool saveSupportToFile(const QString &fileName) const;
    bool restoreSupportFromFile(const QString &fileName);

signals:
    void splitDone();

private:
    void rebuildScaleMatrix();
    void measurePlaced();
    void refreshSupportHelpers();
    void refreshStaleSupportHelpers();
    bool readSupportFile(const QString &fileName);

    int m_iColorIndex = 0;
    QString m_sFileName;
    QList<mesh *> m_meshes;
    glm::vec3 m_minimum { 0.0f };
    glm::vec3 m_maximum { 0.0f };
    glm::vec3 m_size { 0.0f };
    glm::vec3 m_initSize { 0.0f };
    glm::vec3 m_drawOffset { 0.0f };
    float m_fBoundaryCircle = 0.0f;
    int m_iCopiedFromID = 0;
    int m_iID = 0;
    glm::mat4 m_rotationMatrix { 1.0f };
    glm::mat4 m_scaleMatrix { 1.0f };
    glm::vec3 m_rotation { 0.0f }; // radians
    glm::vec3 m_position { 0.0f };
    glm::vec3 m_scale { 1.0f };
    // Where the placed vertices stand (x, y of the box centre) after the last
    // transform pass; the columns follow its changes.
    glm::vec2 m_placedAt { 0.0f };
    QList<CSupportObject *> m_supports;
    QVector<CSupportHelper *> m_supportHelpers;
    // The meshes were re-transformed since the analysers were made.
    bool m_bSupportHelpersStale = false;
};

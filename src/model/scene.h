#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>
#include <glm/glm.hpp>

class printableObject;

// The build platform in memory: the printable objects in the order they were
// appended, the machine size and the clearance kept around each object for
// the print head. Places new objects on free spots, pushes overlapping ones
// apart, centres the arrangement and merges objects for saving. Positions are
// platform millimetres with (0, 0) at the platform centre.
class scene : public QObject
{
    Q_OBJECT
public:
    explicit scene(QObject *parent = nullptr);
    ~scene() override;

    // A new object outside the list: append it or pass it to deleteNewObject.
    printableObject *createNewObject(const QString &fileName);
    void deleteNewObject(printableObject *obj);
    // Takes ownership; unless noPlace, puts it on a free spot, pushes
    // overlaps apart (asking for slicing) and centres the arrangement. A
    // newcomer that would drive objects off the platform (one larger than the
    // platform, or one with no room left) is put down beside the platform
    // instead, and the others keep their places. Where only a model already
    // off the platform keeps the arrangement from being centred, it stays
    // uncentred and the newcomer takes its room on the platform.
    void appendNewObject(printableObject *obj, bool noPlace);
    // The same as appending each object in turn with placement, but every
    // object's vertices move once, at the end (those of every object
    // appended are laid out then, moved or not), and slicing is asked for
    // once: for the many parts of a split.
    void appendNewObjects(const QVector<printableObject *> &objects);

    int getObjectCount() const { return m_objects.size(); }
    printableObject *getObjectByInd(int index) const;
    printableObject *getObjectByID(int id) const;

    void setMachineSize(float width, float depth, float height);
    void getMachineSize(float *width, float *depth, float *height) const;
    void getMachineCenterCoords(float *x, float *y) const;
    void setSizeOffsets(float x, float y);
    void getSizeOffsets(float *x, float *y) const;
    // Clearance x = min(a, b), y = min(c, d).
    void setHeadSize(float a, float b, float c, float d, float gantry);
    // Size offset plus head clearance, in x and y.
    void getObjectExtend(float *x, float *y) const;

    bool checkHit(printableObject *a, printableObject *b) const;
    // True when the footprint lies wholly on the platform (edges included).
    bool checkPlatform(printableObject *obj) const;
    // True when the object can be printed: its footprint lies wholly on the
    // platform and it is no taller than the machine.
    bool isPrintable(printableObject *obj) const;
    // The same two tests for a platform of the given size.
    static bool footprintOn(const printableObject *obj, float width, float depth);
    static bool fitsMachine(const printableObject *obj, const glm::vec3 &machine);
    // Moves an object that is not in the list to the free spot nearest the
    // platform centre beside the objects already there.
    void findFreePositionFor(printableObject *obj);
    // One push-apart step; true when it moved a pair.
    bool _pushFree();
    void pushFree(bool skipPush);
    void centerAll();

    void removeObject(printableObject *obj);
    // Takes the object out of the list without destroying it and returns the
    // index it had (-1, and nothing taken, when it is not in the scene); the
    // caller owns it until insertObject gives it back.
    int takeObject(printableObject *obj);
    // Puts an object back at index (clamped to the list) as it stands: no
    // placement, no slicing request. The scene owns it again.
    void insertObject(int index, printableObject *obj);
    int indexOfObject(printableObject *obj) const { return m_objects.indexOf(obj); }
    void removeAllObjects();

    // Dual extrusion: appends copies of b's meshes to a (b stays; the caller removes it).
    void merge(printableObject *a, printableObject *b);
    // Every object (or every one wholly on the platform) into the fresh
    // target, placed, with all meshes and support columns: for saving a model.
    bool merge(printableObject *target, bool onlyOnPlatform);
    // The object at index into the fresh target: for saving it into a project.
    bool merge(int index, printableObject *target);

    // A name for saving made from the objects' names; see the definition.
    QString getFileName(bool *single, bool noPath) const;
    static QString removePathFromFileName(const QString &name);

public slots:
    void profileChanged();

signals:
    void StartSlicer();

private:
    bool hitsAt(const glm::vec2 &pos, const glm::vec2 &size, printableObject *other) const;
    // Sets an object's position; within appendNewObjects only the number
    // changes and the vertices follow at the end.
    void place(printableObject *obj, float x, float y);
    void copyWhole(printableObject *target, printableObject *source) const;
    // Puts an object down beside the platform's right edge, clear of every
    // object of the list.
    void setAside(printableObject *obj);

    glm::vec3 m_machineSize { 1000.0f, 600.0f, 1000.0f };
    glm::vec3 m_sizeOffsets { 0.0f, 0.0f, 0.0f };
    glm::vec3 m_headClearance { 18.0f, 18.0f, 0.0f };
    float m_fGantryHeight = 60.0f;
    QList<printableObject *> m_objects;
    bool m_bDeferMoves = false;
    bool m_bSlicingAsked = false;
    QVector<printableObject *> m_movedLater;
};

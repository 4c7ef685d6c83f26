#pragma once

class CSupportObject;
class QString;
class QUndoStack;
class mesh;
class printableObject;
class scene;

// What the scene undo commands need of the 3D view: the scene, the undo
// stack, the selection and the redraw. The view container implements it; the
// commands see nothing else of the view, so they run without an OpenGL
// context. Objects and columns a command takes out of the scene stay alive
// (the command keeps them), so the view must let go of them when told.
class CSceneUndoHost
{
public:
    virtual ~CSceneUndoHost() = default;

    virtual scene *getScene() const = 0;
    // Null until the main window hands its stack over: nothing is recorded then.
    virtual QUndoStack *getUndoStack() const = 0;
    virtual printableObject *getSelectedObject() const = 0;
    // The object selected before the current one: the target of a dual merge.
    virtual printableObject *getMergePartner() const = 0;
    // Null selects nothing.
    virtual void selectObject(printableObject *obj) = 0;
    // Re-uploads the meshes of every object after their vertices changed.
    virtual void updateAllObject() = 0;
    virtual void updateGL() = 0;

    // The object is about to leave the scene and be kept by a command: free
    // the buffers of its meshes and columns in the view's context and drop
    // every reference to it and its columns (selected, hovered, pressed,
    // previously selected, support owner, hovered column). The view makes new
    // buffers when the object is drawn again.
    virtual void releaseObject(printableObject *obj) = 0;
    // The same for one column about to leave its object.
    virtual void releaseColumn(CSupportObject *column) = 0;
    // The mesh is about to be deleted or to change its vertex count: free its
    // buffers (remade at the next draw).
    virtual void releaseMesh(mesh *m) = 0;

    // Names the model in the view's file label (empty for an empty scene).
    virtual void setStlFileName(const QString &name) = 0;
};

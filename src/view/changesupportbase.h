#pragma once

#include <QUndoCommand>
#include <QVector>

class CSceneUndoHost;
class CSupportObject;
class printableObject;

// Support columns added or removed as an undo step. Records objects and
// columns by identifier; columns it takes away it keeps, alive and untouched,
// and gives back to their object at their former place, so they come back
// with the very same geometry and identifier. Nothing it holds can be
// destroyed by another command.
class changeSupportBase : public QUndoCommand
{
public:
    enum SupportControl { supportAddCmd = 0, supportDeleteCmd = 1 };

    // obj null: every column of every object; column null: all of obj's.
    changeSupportBase(SupportControl control, CSceneUndoHost *host, printableObject *obj,
                      CSupportObject *column, QUndoCommand *parent = nullptr);
    ~changeSupportBase() override;

    // Takes the recorded columns still on their objects away and keeps them.
    void detachColumns();
    // Gives every kept column back to its object.
    void attachColumns();

    SupportControl getControl() const { return m_control; }
    int getObjectCount() const { return m_objects.size(); }
    int getColumnCount() const;

protected:
    void push(printableObject *obj);
    void push(printableObject *obj, CSupportObject *column);
    void removeSupport(int index);
    void restoreSupport(int index);

    CSceneUndoHost *m_host;

private:
    struct Column
    {
        int id;
        int index = -1;
        CSupportObject *kept = nullptr;
    };
    struct Owner
    {
        int objectID;
        QVector<Column> columns;
    };

    SupportControl m_control;
    QVector<Owner> m_objects;
};

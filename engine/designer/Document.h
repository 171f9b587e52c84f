// The designer's document: the report's own definition and the command stack that edits it.
// Every change goes through a command, so undo and redo restore the definition exactly. Objects
// keep their addresses while the stack lives: a removed object is held by its command.
#pragma once

#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "engine/Model.h"

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::engine::designer {

class Document : public QObject {
    Q_OBJECT
  public:
    explicit Document(Report& report, QObject* parent = nullptr);

    Report& report() const { return report_; }
    Definition& definition() const;
    QUndoStack& undoStack() { return stack_; }
    bool isModified() const { return !stack_.isClean(); }
    // A new definition was loaded (or the old one replaced): the stack starts over.
    void resetHistory();

    // Sets a declared property on each object from its file text. False (nothing changed) when
    // the text is bad for any of them or leaves an object unsound; *error says why.
    bool setProperty(const std::vector<Object*>& objects, const QString& key, const QString& text,
                     QString* error = nullptr);
    bool setProperty(Object* object, const QString& key, const QString& text,
                     QString* error = nullptr) {
        return setProperty(std::vector<Object*>{object}, key, text, error);
    }
    // Moves and resizes; `mergeable` edits (arrow keys) join the previous one of the same objects.
    void setGeometry(const std::vector<Object*>& objects, const std::vector<QRectF>& rects,
                     bool mergeable = false);
    // Moves objects, each into the band given (its own or another: it then leaves its band for
    // the end of that one); rectangles are relative to the band given. One undo step.
    void moveObjects(const std::vector<Object*>& objects, const std::vector<Band*>& bands,
                     const std::vector<QRectF>& rects);

    // Inserts an object into a band (a unique name is given when it has none or a taken one).
    Object* insertObject(Band* band, std::unique_ptr<Object> object, int index = -1);
    // Inserts a band into a page or a data band (header and footer go inside a data band).
    Band* insertBand(Object* container, std::unique_ptr<Band> band, int index = -1);
    // A band where a new band of `kind` fits, given the selection's band (may be null).
    static Object* bandContainerFor(Page* page, Band* selected, BandKind kind);
    // Adds a page at the end (the designer's tabs follow).
    Page* insertPage(std::unique_ptr<Page> page);
    void remove(const std::vector<Object*>& objects);
    // Puts `replacement` where `old` is (a picture with a new image); returns it.
    Object* replace(Object* old, std::unique_ptr<Object> replacement);
    void bringToFront(const std::vector<Object*>& objects);
    void sendToBack(const std::vector<Object*>& objects);

    // Where a rectangle of `size` fits in `band` (of `width`) without covering its objects: the
    // first free place on a grid of `step`, row by row from `from`; `from` when none is free.
    static QPointF freePlace(const Band& band, const QSizeF& size, double width, double step,
                             const QPointF& from = QPointF());

    // The clipboard: objects and bands as a fragment of the definition format.
    static QByteArray copy(const std::vector<Object*>& objects);
    // Pastes into `band` (objects) and its page (bands); returns what was inserted.
    // With `width` > 0 pasted objects move together to a place where they cover nothing
    // (freePlace with `step`).
    std::vector<Object*> paste(Band* band, Page* page, const QByteArray& fragment,
                               QString* error = nullptr, double width = 0, double step = 1);

    // A name not yet used in the definition: base + smallest free number.
    QString uniqueName(const QString& base) const;

  signals:
    // The definition changed (any command done or undone).
    void changed();

  private:
    friend class PlaceCommand;
    friend class OrderCommand;
    Report& report_;
    QUndoStack stack_;
};

// The page and band an object lies in (null when detached).
Page* pageOf(Object* o);
Band* bandOf(Object* o);

}  // namespace tiberlan::engine::designer

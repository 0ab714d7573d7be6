#pragma once
// The Qt side of the backend, private to runtime/qt. Everything here lives on the Qt thread,
// except QtBackend's notice and request calls, which come from any thread and only queue.
//
// A WindowView mirrors one model window: its widgets are made from a snapshot when the window
// opens, and each notice afterwards makes the view read the property again (a copy) and show it.
// While a view shows the model it is "mirroring", and the widgets' signals are not taken for the
// user's doing. The user's doing goes to runtime/ui/input.h; when the model refuses it, the view
// shows the model's state again.

#include <QAction>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRubberBand>
#include <QSize>
#include <QStatusBar>
#include <QString>
#include <QTextBrowser>
#include <QToolBar>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/qt/dialog_units.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/report.h"
#include "runtime/ui/window.h"

class QEvent;
class QKeyEvent;
class QLineEdit;
class QSpinBox;
class QMouseEvent;
class QPrinter;

namespace rt::qt::detail {

class Gui;
class ListModel;

// One model notice, as runtime/ui/backend.h delivers them.
struct Notice {
    enum class What { Opened, Closed, Created, Destroyed, Changed };
    What what = What::Changed;
    WindowId window{};
    int feq = 0;
    int prop = 0;
    int index = 0;
};

// The backend runtime/ui talks to: notices and requests are queued to the Qt thread, never
// waited for. Notices of the same property are collected into one until the Qt thread has read it.
class QtBackend final : public Backend {
  public:
    explicit QtBackend(Gui& gui);

    void windowOpened(WindowId w) override { notice({Notice::What::Opened, w, 0, 0, 0}); }
    void windowClosed(WindowId w) override { notice({Notice::What::Closed, w, 0, 0, 0}); }
    void controlCreated(WindowId w, int feq) override { notice({Notice::What::Created, w, feq, 0, 0}); }
    void controlDestroyed(WindowId w, int feq) override { notice({Notice::What::Destroyed, w, feq, 0, 0}); }
    void propertyChanged(WindowId w, int feq, int prop, int index) override {
        notice({Notice::What::Changed, w, feq, prop, index});
    }

    void messageBox(const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply) override;
    void popup(const PopupRequest& request, std::shared_ptr<Reply<int>> reply) override;
    void colorDialog(const ColorRequest& request, std::shared_ptr<Reply<std::optional<long>>> reply) override;
    void fontDialog(const FontRequest& request,
                    std::shared_ptr<Reply<std::optional<FontChoice>>> reply) override;
    void printerDialog(std::string_view title, std::shared_ptr<Reply<bool>> reply) override;
    void clipboardText(std::shared_ptr<Reply<std::string>> reply) override;
    void printReport(const ReportDocument& document, std::string_view pdfFile,
                     std::shared_ptr<Reply<bool>> reply) override;
    void setClipboardText(std::string_view text) override;
    void beep(int sound) override;
    void showHelp(std::string_view topic) override;

  private:
    void notice(const Notice& n);
    void flush();

    Gui& gui_;
    std::mutex mutex_;
    std::vector<Notice> pending_;
    std::set<std::tuple<int, int, int, int>> pendingChanges_;  // window, feq, prop, index
    bool scheduled_ = false;
};

// What shows one control: a widget, or for menus and their items an action or menu.
struct ControlView {
    int feq = 0;
    ControlKind kind = ControlKind::Button;
    int parent = 0;
    bool inBar = false;  // lies in the menu bar or a toolbar
    QPointer<QWidget> widget;
    QPointer<QAction> action;
    QPointer<QMenu> menu;
    QPointer<ListModel> model;                  // lists and combos; owned by the widget
    int tabIndex = -1;                          // tabs: the page in their sheet
    std::vector<QPointer<QAction>> windowList;  // a menu's standard window list
    // A mouse press that may become a drag (of a list row) or a splitter's move.
    bool pressed = false;
    QPoint pressAt;
    int pressRow = 0;
    QPointer<QRubberBand> band;
    // The column of a left press into a list row, until the row it chooses is reported.
    int clickColumn = 0;
};

class WindowView final : public QObject {
  public:
    WindowView(Gui& gui, const WindowSnapshot& snapshot);
    ~WindowView() override;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    WindowId id() const { return id_; }
    WindowKind kind() const { return kind_; }
    QWidget* outer() const;  // the top-level window, or the frame in the MDI area
    QWidget* view() const { return view_; }
    QWidget* client() const { return client_; }
    QMdiArea* mdi() const { return mdi_; }
    QMdiSubWindow* sub() const { return sub_; }
    QMenuBar* menuBar() const { return menuBar_; }
    // A child window inside a frame with a menu bar shows its menus in the frame's bar.
    bool mergesMenus() const;
    const DialogUnits& units() const { return units_; }
    ControlView* control(int feq);
    ControlView* controlOf(QObject* object);
    bool hasStatusBar() const { return !zones_.empty(); }

    void propertyChanged(int feq, int prop, int index);
    void controlCreated(int feq);
    void controlDestroyed(int feq);
    // After a batch of notices: what depends on many properties at once is shown again.
    void settle();
    // The model made this the active window.
    void activate();
    // What the user typed into an editor and did not accept yet goes to the model.
    void commitEdits();
    // The status bar's first zone shows `text` until restoreStatus.
    void showStatusMessage(const QString& text);
    void restoreStatus();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class Mirroring;

    // window_view.cpp: the window itself.
    void build(const WindowSnapshot& snapshot);
    void placeWindow();
    void applyWindowProp(int prop, int index);
    void applyWindowFlags();
    void applyWindowFont();
    void applyClientSize();
    void userResized();
    void userMoved();
    void userChangedState();
    QRect placementArea() const;
    bool keyPressed(ControlView* c, QKeyEvent* e);
    bool mousePressed(ControlView* c, QMouseEvent* e, bool doubleClick);
    bool alerted(int feq, int keycode) const;
    bool mirroring() const { return mirroring_ > 0; }

    // controls.cpp: making controls and showing their properties.
    void addControl(int feq, ControlKind kind, int parent);
    void watch(ControlView& c, QObject* object);
    void refreshControl(ControlView& c);
    void applyControlProp(ControlView& c, int prop, int index);
    void placeControl(ControlView& c);
    void applyStates();
    void applyFont(ControlView& c);
    void applyColors(ControlView& c);
    void applyText(ControlView& c);
    void applyValue(ControlView& c);
    void applyRadios(int option);
    void applyIcon(ControlView& c);
    void commit(ControlView& c);
    QWidget* parentFor(const ControlView& c) const;
    bool insideBar(int parent) const;

    // lists.cpp
    QWidget* makeList(ControlView& c);
    QWidget* makeDropList(ControlView& c);
    void applyListProp(ControlView& c, int prop, int index);
    void applyListSelection(ControlView& c);
    void applyColumns(ControlView& c);
    // True when the number of rows the list shows changed.
    bool reportVisibleRows(ControlView& c);
    bool listKey(ControlView& c, QKeyEvent* e, int code);
    void applyTreeRows(ControlView& c);
    // A click on a tree row's expand box opens or closes its level; true when it was one.
    bool expandBoxClicked(ControlView& c, QObject* watched, QMouseEvent* e);
    void noteCellPress(ControlView& c, QObject* watched, QMouseEvent* e);
    bool listWheel(ControlView& c, QEvent* e);
    void userChoseRow(ControlView& c, int row);

    // text_box.cpp
    QWidget* makeTextBox(ControlView& c);
    void applyTextBoxValue(ControlView& c);
    void applyTextBoxSelection(ControlView& c);
    void userSelectedText(ControlView& c);
    void commitTextBox(ControlView& c);

    // sheet.cpp
    QWidget* makeSheet(ControlView& c);
    void addTab(ControlView& tab);
    void renumberTabs(int sheet);
    void applySheetSelection(ControlView& sheet);
    void applyTab(ControlView& tab);
    void userChoseTab(ControlView& sheet, int index);

    // splitter.cpp
    QWidget* makeSplitter(ControlView& c);
    bool splitterEvent(ControlView& c, QEvent* e);

    // drag_drop.cpp
    bool dragSourceEvent(ControlView& c, QEvent* e);
    bool dropEvent(QEvent* e);
    // The control that takes a drag of `dragIds` at a point of the client area: the topmost one
    // there, shown and enabled, whose drop identifiers meet them (0: none).
    int dropTargetAt(QPoint clientPos, const std::string& dragIds, int except) const;

    // bars.cpp: the menu bar, toolbars and the status bar.
    void addBarControl(ControlView& c);
    void applyBarText(ControlView& c);
    void fillWindowList(ControlView& menu);
    void buildStatusBar();
    void applyStatusText(int zone);

    Gui& gui_;
    WindowId id_{};
    WindowKind kind_ = WindowKind::Window;
    QPointer<QWidget> view_;  // menu bar, toolbar, client area and status bar, top to bottom
    QPointer<QWidget> client_;
    QPointer<QMdiArea> mdi_;  // the application frame's
    QPointer<QMdiSubWindow> sub_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QToolBar> toolBar_;
    QPointer<QWidget> toolStrip_;
    QPointer<QStatusBar> statusBar_;
    std::vector<QPointer<QLabel>> zones_;
    bool statusHeld_ = false;
    DialogUnits units_;
    std::vector<std::unique_ptr<ControlView>> controls_;  // in the model's order
    QHash<QObject*, int> feqOf_;
    int mirroring_ = 0;
    bool closing_ = false;
    bool statesDirty_ = false;  // hidden, disabled or chosen tabs changed
    QSize requestedClient_;
};

// Marks a view as showing the model for a scope.
class Mirroring {
  public:
    explicit Mirroring(WindowView& v) : v_(v) { ++v_.mirroring_; }
    ~Mirroring() { --v_.mirroring_; }
    Mirroring(const Mirroring&) = delete;
    Mirroring& operator=(const Mirroring&) = delete;

  private:
    WindowView& v_;
};

class Gui {
  public:
    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // The object queued calls run on (the Qt thread's).
    QObject* receiver() const { return receiver_.get(); }
    void apply(const std::vector<Notice>& notices);

    WindowView* view(WindowId id);
    WindowView* frame();
    WindowView* viewOf(QMdiSubWindow* sub);
    std::vector<WindowView*> views();
    // Where a question about a window is shown (nullptr: on its own).
    QWidget* dialogParent(WindowId owner);
    // The status bar a view's hovered controls write to: its own, else the frame's.
    WindowView* statusView(WindowView& from);
    // The user made a window the active one.
    void userActivated(WindowView& v);

    bool tips() const { return tips_; }
    QPrinter& printer();
    void showHelp(std::string_view topic);
    QTextBrowser* helpWindow() const { return help_; }

  private:
    void systemChanged(int prop);
    // The frame's menu bar holds the menus of the active child window after its own; another
    // window's activation keeps them, the frame's own removes them.
    void mergeChildMenus();

    std::unique_ptr<QObject> receiver_;
    std::map<int, std::unique_ptr<WindowView>> views_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QTextBrowser> help_;
    WindowId merged_{};
    std::vector<QPointer<QAction>> mergedMenus_;
    bool tips_ = true;
    bool cursorSet_ = false;
};

// Requests, on the Qt thread. Each answers its reply once, and with the default when its dialog
// goes without an answer (the session ends).
void showMessageBox(Gui& gui, const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply);
void showPopup(Gui& gui, const PopupRequest& request, std::shared_ptr<Reply<int>> reply);
void showColorDialog(Gui& gui, const ColorRequest& request,
                     std::shared_ptr<Reply<std::optional<long>>> reply);
void showFontDialog(Gui& gui, const FontRequest& request,
                    std::shared_ptr<Reply<std::optional<FontChoice>>> reply);
void showPrinterDialog(Gui& gui, const std::string& title, std::shared_ptr<Reply<bool>> reply);
void playSound(int sound);
std::string clipboardContents();
void putOnClipboard(const std::string& text);
bool printDocument(QPrinter& printer, const ReportDocument& document);

// Entries and spin boxes (picture_input.cpp): what the picture lets an entry hold, and a spin
// box that holds a typed number to its range.
void applyPictureInput(QLineEdit* edit, std::string_view picture);
QSpinBox* makeSpinBox(QWidget* parent);

// Drawn resources (icons.cpp, cursor.cpp).
QIcon iconFor(std::string_view name);
QPixmap logo(int size);
// The cursor a name means ("~Wait", a splitter's, a drag's, a file of resources/icons); nothing
// for a name this backend does not know.
std::optional<QCursor> cursorFor(std::string_view name);

}  // namespace rt::qt::detail

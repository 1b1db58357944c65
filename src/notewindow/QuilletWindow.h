#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillet {

class PreferencesManager;
class QuilletWindowContentView;
class UserDefaults;

// The floating note window: no title bar, transparent around the note, above ordinary windows. It
// hangs under the status item (attached, with the arrow, not movable) or stands free (detached,
// dragged by its background, collapsed to a strip and expanded again by a double click). While the
// user resizes it, it keeps its horizontal centre and its top edge. Its origin (top-left, y down) is
// stored under "WindowOrigin" after every move.
class QuilletWindow : public QWidget {
  Q_OBJECT
 public:
  struct DefaultsKeys {
    static constexpr const char* WindowOrigin = "WindowOrigin";
  };
  // Which edge the user drags when resizing.
  enum class ResizeEdge { Left, Right, Bottom, BottomLeft, BottomRight };

  struct Collaborators {
    PreferencesManager* preferences = nullptr;  // the shared ones, when null
    UserDefaults* defaults = nullptr;
    // Where the status item is on the screen, which the shell knows; none given: a point at the
    // screen's origin.
    std::function<QRectF()> statusItemFrame;
    // The screens' frames; the desktop's, unless given.
    std::function<QList<QRectF>()> screens;
  };

  // The frames of the desktop's screens.
  static QList<QRectF> desktopScreens();

  QuilletWindow();
  explicit QuilletWindow(Collaborators collaborators);
  ~QuilletWindow() override;

  double vapelModeAlpha() const { return 0.3; }
  bool isCollapsed() const { return isCollapsed_; }
  void setCollapsed(bool collapsed) { isCollapsed_ = collapsed; }
  bool attached() const { return attached_; }
  // Every assignment, also of the value held, places the window again.
  void setAttached(bool attached);
  double centerX() const { return centerX_; }
  void setCenterX(double x) { centerX_ = x; }
  bool isMovableByWindowBackground() const { return movableByBackground_; }

  // The window's content: a QuilletWindowContentView in the application; anything else makes the
  // placement and resize hooks do nothing.
  void setContentView(QWidget* view);
  QWidget* contentView() const { return contentView_; }
  QuilletWindowContentView* noteContentView() const;

  void positionWindow();
  void collapseToHeight(double height);
  void expandToHeight(double height);
  void goVapel(bool on);
  QRectF frameFor(const QSizeF& size) const;
  void setOpcaity(double alpha, int durationMs, std::function<void()> completion);
  bool canBecomeKey() const { return true; }

  // The frame on the screen (y down); setting it follows the live-resize rule while the user resizes.
  QRectF frame() const { return frame_; }
  void setFrame(const QRectF& frame, bool display = true);

  // The user's resize: begins with the centre recorded, follows the pointer, ends.
  bool inLiveResize() const { return inLiveResize_; }
  void beginLiveResize();
  void liveResizeTo(ResizeEdge edge, const QPointF& dragDelta);
  void endLiveResize();

  // The double-click rule for a click that no view of the window handled.
  void mouseDown(int clickCount);

  void windowWillStartLiveResize();
  void windowDidResize();
  void windowDidMove();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class ResizeHandle;
  // Sets the frame as it is, rounded to whole pixels.
  void setBaseFrame(const QRectF& frame);
  // The screen under the status item, for keeping the attached note on it; empty when no screen
  // holds the item (the note is then placed by the plain rule).
  QRectF statusItemScreen(const QRectF& anchor) const;
  // Points the arrow at the status item from where the window now is.
  void aimArrow(const QRectF& anchor);
  void layoutChildren();

  PreferencesManager& preferences_;
  UserDefaults& defaults_;
  std::function<QRectF()> statusItemFrame_;
  std::function<QList<QRectF>()> screens_;
  bool isCollapsed_ = false;
  bool attached_ = true;
  double centerX_ = 0;
  bool movableByBackground_ = false;
  bool inLiveResize_ = false;
  QRectF frame_;
  QRectF resizeStartFrame_;
  std::optional<QPointF> dragOffset_;
  std::optional<QPointF> storedOrigin_;
  QWidget* contentView_ = nullptr;
  std::vector<ResizeHandle*> handles_;
};

}  // namespace quillet

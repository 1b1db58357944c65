#include "shell/StatusItemController.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/foundation/Resources.h"

#include "shell/ShellHarness.h"

namespace quillet {
namespace {

class StatusItemControllerTest : public ::testing::Test {
 protected:
  StatusItemControllerTest() {
    auto item = std::make_unique<FakeStatusItem>();
    // Taken before the move below: the controller then owns the item, and this pointer is valid
    // only as long as the controller lives.
    fake = item.get();
    controller = std::make_unique<StatusItemController>(h.makeMenu(), std::move(item), h.center);
  }
  // The shown image is the one of `status`.
  bool shows(NoteStatus status) const {
    // QIcon has no equality operator, so both icons are rendered at 22 pixels and compared as
    // images.
    return fake->image().pixmap(22).toImage() == StatusItemController::imageFor(status).pixmap(22).toImage();
  }

  // Declared first and so destroyed last, because the controller and its menu point into the
  // harness.
  test::ShellHarness h;
  FakeStatusItem* fake = nullptr;
  std::unique_ptr<StatusItemController> controller;
};

TEST_F(StatusItemControllerTest, TheIconFollowsTheLastNoteNotification) {
  EXPECT_EQ(controller->noteStatus(), NoteStatus::normal);
  EXPECT_TRUE(shows(NoteStatus::normal));
  EXPECT_FALSE(shows(NoteStatus::hasNotes));  // the three images differ
  EXPECT_FALSE(StatusItemController::imageFor(NoteStatus::hasTodos).pixmap(22).toImage() ==
               StatusItemController::imageFor(NoteStatus::normal).pixmap(22).toImage());
  const struct {
    const char* post;
    NoteStatus then;
  } steps[] = {{"HasNote", NoteStatus::hasNotes},
               {"HasNote", NoteStatus::hasNotes},
               {"HasNoNote", NoteStatus::normal},
               {"HasNoNote", NoteStatus::normal}};
  for (const auto& step : steps) {
    // Compared as a difference, since the image has already been set before the first step.
    const int before = fake->imageSets;
    h.center.post(QLatin1String(step.post));
    EXPECT_EQ(controller->noteStatus(), step.then) << step.post;
    EXPECT_TRUE(shows(step.then)) << step.post;
    EXPECT_EQ(fake->imageSets, before + 1) << "the image is set again, also when the state stays";
  }
}

TEST_F(StatusItemControllerTest, ALeftClickAsksForTheNoteWindowARightClickDropsTheMenu) {
  // The same menu object must be attached, not an equal one, so changes made by the menu
  // controller show up in the tray.
  EXPECT_EQ(fake->menu(), &controller->menuController().settingsMenu());
  test::RecordingObserver clicks(h.center, {"StatusItemClicked"});
  fake->click(StatusItem::Click::Left);
  EXPECT_EQ(clicks.names(), QStringList{"StatusItemClicked"});
  EXPECT_TRUE(fake->poppedUp.empty());

  clicks.clear();
  fake->click(StatusItem::Click::Right);
  EXPECT_TRUE(clicks.names().isEmpty());
  ASSERT_EQ(fake->poppedUp.size(), 1u);
  EXPECT_EQ(fake->poppedUp[0], &controller->menuController().settingsMenu());
}

TEST_F(StatusItemControllerTest, TheAnchorIsTheTrayThenThePointerThenTheScreenCorner) {
  // Offscreen the primary screen is 800 x 600 unless told otherwise; only its right edge matters.
  const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
  // On a screen 800 wide starting at 0,0 this is the point 675,0, an empty rectangle 125 in from
  // the right edge.
  const QRectF corner(screen.right() - 125, screen.top(), 0, 0);
  EXPECT_EQ(controller->anchorRect(), corner);

  // The position of the last click is remembered and used while the item reports no frame of its
  // own.
  fake->click(StatusItem::Click::Left, QPointF(640, 3));
  EXPECT_EQ(controller->anchorRect(), QRectF(640, 3, 0, 0));

  // The frame wins even though the click position from above is still remembered.
  fake->frame = QRectF(1257, 1, 22, 22);
  EXPECT_EQ(controller->anchorRect(), QRectF(1257, 1, 22, 22));
}

TEST_F(StatusItemControllerTest, AMoveOfTheItemIsAnnouncedAndTheAnchorFollowsIt) {
  test::RecordingObserver moves(h.center, {"StatusItemDidMove"});
  fake->moveTo(QRectF(1257, 1, 22, 22));
  EXPECT_EQ(moves.names(), QStringList{"StatusItemDidMove"});
  fake->moveTo(QRectF(3, 1, 22, 22));  // the panel went to the other end
  EXPECT_EQ(moves.names(), (QStringList{"StatusItemDidMove", "StatusItemDidMove"}));
  EXPECT_EQ(controller->anchorRect(), QRectF(3, 1, 22, 22));
}

TEST_F(StatusItemControllerTest, AMissingImageShowsTheApplicationIcon) {
  QTemporaryDir resources;
  // Only the application icon exists in this folder, so the lookup of the status image fails and
  // the fallback must be found here too.
  test::writeFile(resources.filePath("icons/com.quilletapp.Quillet.svg"),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16'/></svg>");
  Resources::ScopedDirectory scoped(resources.path());
  test::LogCapture log;
  const QIcon icon = StatusItemController::imageFor(NoteStatus::hasNotes);
  EXPECT_FALSE(icon.pixmap(16).isNull());
  EXPECT_TRUE(log.contains("statusBarHasNotesIcon"));
}

}  // namespace
}  // namespace quillet

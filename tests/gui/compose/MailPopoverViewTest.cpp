/*
 * Drives the Mail compose popover through its real view controller, with a recording service whose
 * requests each test answers by hand. The fixture builds a fresh controller and view for every
 * test. answer() resolves the newest request, waits until both loading flags on the popover model
 * fall, and then delivers pending layout events, so that checks made after it see the settled
 * screen. User defaults are reset before each test but not inside open(), so a size stored by a
 * resize carries over to a popover reopened within the same test. Parameterised suites run the
 * same checks over several widths, over the tab order in each mode and phase, and over each way of
 * asking for a draft.
 */
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "CompositionDoubles.hpp"
#include "GuiTest.hpp"
#include "compose/ComposeSessionViewController.hpp"
#include "compose_views/DraftArea.hpp"
#include "compose_views/DraftStyleControlsView.hpp"
#include "compose_views/MailPopoverView.hpp"
#include "compose_views/ModePanels.hpp"
#include "compose_views/ResizeHandleView.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/Pasteboard.hpp"
#include "foundation/UserDefaults.hpp"
#include "qtbridge/QtMainQueue.hpp"
#include "test_support/TestEnvironment.hpp"
#include "ui/DisclosureGroup.hpp"
#include "ui/FocusRing.hpp"
#include "ui/StepSlider.hpp"

namespace {

using compose_test::RecordingLLMService;
using quorbel::EditorMode;
using quorbel::views::MailPopoverView;

// A popover as Mail shows it: made by its view controller, shown in a window
// of its own, answering through a service the test controls.
class MailPopoverViewTest : public ::testing::Test {
 public:
  // Runs once per suite, before any fixture opens a popover: main-queue work then runs on the Qt
  // event loop, and the general pasteboard writes to the Qt clipboard, which the copy tests read
  // back.
  static void SetUpTestSuite() {
    platform::qtbridge::installMainQueueDriver();
    platform::qtbridge::installClipboardPasteboard();
  }

  void SetUp() override {
    // Clears stored preferences first, so a size saved by an earlier test cannot change the 450 by
    // 550 that a fresh popover is expected to open at.
    test_support::resetDefaults();
    open();
  }

  // The old view is destroyed before its controller is replaced, so at most one popover view
  // exists at a time. Calling open() again in mid-test starts over from the same service, with
  // whatever the earlier popover stored in the defaults.
  void open() {
    view.reset();
    controller = std::make_shared<quorbel::ComposeSessionViewController>(service);
    // Set before loadView(), so the popover is built with the mail being answered already in
    // place.
    controller->quotedEmailContent = "Can you join on Friday?";
    controller->loadView();
    // The view shows the model that the controller created; the tests read and set state through
    // popover() and check the result on this view.
    view = std::make_unique<MailPopoverView>(controller->popover());
    gui_test::showAndWait(*view);
  }

  quorbel::MailPopoverModel& popover() { return *controller->popover(); }

  // The last request answered, and the answer applied by the event loop.
  void answer(quorbel::LLMResult result) {
    // Answers the newest request, so it must follow at least one request. Requests accumulate in
    // the shared service across open() calls, so the index counts every request made so far in the
    // test.
    service->answer(service->requests.size() - 1, std::move(result));
    // Both flags are awaited because the same helper ends draft requests, which set isLoading, and
    // question requests, which set isLoadingQuestions.
    ASSERT_TRUE(gui_test::waitUntil([&] { return !popover().isLoading.get() && !popover().isLoadingQuestions.get(); }));
    // Qt lays out what the answer showed or hid in posted events, which a
    // busy machine may not have delivered yet: deliver them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }

  void clickSegment(EditorMode mode) {
    auto* picker = view->modePicker();
    // Clicks the centre of the segment whose index is the enum value, so the enum order must match
    // the picker order: write is 0 and aiAgent is 1, as the tests below check.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(static_cast<int>(mode)).center());
  }

  void draftInWriteMode(const std::string& text) {
    QTest::mouseClick(view->writePanel()->draftButton(), Qt::LeftButton);
    // The string is converted to a successful LLMResult; the click sends the request and answer()
    // resolves it.
    answer(text);
  }

  // Drags the resize handle by an offset from where it starts; the size that results depends on
  // the popover's bounds.
  void dragGrip(int dx, int dy) { gui_test::drag(*view->resizeHandle(), QPoint(dx, dy)); }

  // Created once per fixture and handed to every controller that open() makes, so requests keep
  // counting across reopened popovers.
  std::shared_ptr<RecordingLLMService> service = std::make_shared<RecordingLLMService>();
  std::shared_ptr<quorbel::ComposeSessionViewController> controller;
  std::unique_ptr<MailPopoverView> view;
};

TEST_F(MailPopoverViewTest, OpensInWriteModeWithTheDefaultStyle) {
  EXPECT_EQ(view->modePicker()->options(), (QStringList{"Write", "AI Agent", "Voice Agent"}));
  EXPECT_EQ(view->modePicker()->currentIndex(), 0);
  EXPECT_TRUE(view->writePanel()->isVisible());
  EXPECT_FALSE(view->agentPanel()->isVisible());
  // The size a popover opens at when no preferred size is stored.
  EXPECT_EQ(view->size(), QSize(450, 550));
  auto* style = view->writePanel()->styleControls();
  EXPECT_EQ(style->scenarioPicker()->currentText(), "Professional");
  EXPECT_EQ(style->lengthSlider()->valueLabel()->text(), "Medium");
  EXPECT_EQ(style->emotionSlider()->valueLabel()->text(), "Neutral");
  // Moving the slider updates both its label and the model's emotionLevel: the view and the model
  // stay bound both ways.
  style->emotionSlider()->slider()->setValue(3);
  EXPECT_EQ(style->emotionSlider()->valueLabel()->text(), "S.Angry");
  EXPECT_EQ(popover().emotionLevel.get(), 3);
  EXPECT_FALSE(view->draftArea()->draftSection()->isVisible());
}

TEST_F(MailPopoverViewTest, ModeSwitchWithADraftAsksAndLeaveTabSwitches) {
  // With a draft shown, a mode change is not applied at once: the alert asks first, and the picker
  // returns to the current mode until the user chooses.
  draftInWriteMode("Dear Dana");
  clickSegment(EditorMode::aiAgent);
  ASSERT_TRUE(gui_test::waitUntil([&] { return view->modeChangeAlert() && view->modeChangeAlert()->isVisible(); }));
  EXPECT_TRUE(gui_test::waitUntil([&] { return view->modePicker()->currentIndex() == 0; }));  // previous mode shown
  EXPECT_EQ(view->modeChangeAlert()->windowTitle(), "Unsaved Changes");
  // Leave Tab applies the pending mode: the picker, the panel shown and the model all switch, and
  // the old draft section is hidden.
  QTest::mouseClick(gui_test::findByText(*view->modeChangeAlert(), "Leave Tab"), Qt::LeftButton);
  EXPECT_EQ(popover().currentMode.get(), EditorMode::aiAgent);
  EXPECT_EQ(view->modePicker()->currentIndex(), 1);
  EXPECT_TRUE(view->agentPanel()->isVisible());
  EXPECT_FALSE(view->draftArea()->draftSection()->isVisible());
  EXPECT_FALSE(popover().showTabChangeAlert.get());
}

TEST_F(MailPopoverViewTest, CancelKeepsTheDraft) {
  draftInWriteMode("Dear Dana");
  clickSegment(EditorMode::voiceAgent);
  ASSERT_TRUE(gui_test::waitUntil([&] { return view->modeChangeAlert() && view->modeChangeAlert()->isVisible(); }));
  QTest::mouseClick(gui_test::findByText(*view->modeChangeAlert(), "Cancel"), Qt::LeftButton);
  EXPECT_TRUE(gui_test::waitUntil([&] { return view->modePicker()->currentIndex() == 0; }));
  EXPECT_EQ(popover().currentMode.get(), EditorMode::write);
  EXPECT_EQ(view->draftArea()->draftEditor()->text(), "Dear Dana");
}

TEST_F(MailPopoverViewTest, ClosingTheAlertWithoutAButtonCancels) {
  draftInWriteMode("Dear Dana");
  clickSegment(EditorMode::aiAgent);
  ASSERT_TRUE(gui_test::waitUntil([&] { return view->modeChangeAlert() && view->modeChangeAlert()->isVisible(); }));
  // Closing the window this way must leave the same state as Cancel: no alert flag and no pending
  // mode, with the draft still kept.
  view->modeChangeAlert()->close();  // the window's close button
  EXPECT_FALSE(popover().showTabChangeAlert.get());
  EXPECT_FALSE(popover().pendingModeChange->has_value());
  EXPECT_TRUE(gui_test::waitUntil([&] { return view->modePicker()->currentIndex() == 0; }));
  EXPECT_EQ(popover().currentDraft.get(), "Dear Dana");
}

TEST_F(MailPopoverViewTest, ControlsFollowTheWriteRequest) {
  auto* write = view->writePanel();
  auto* area = view->draftArea();
  // Return in the instruction field sends the draft request, just as the Draft button does.
  QTest::keyClicks(write->instructionField()->lineEdit(), "say yes");
  QTest::keyClick(write->instructionField()->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(service->requests.size(), 1u);
  // While the request is pending, the progress line shows and the Draft button is disabled.
  EXPECT_TRUE(area->progressLine()->isVisible());
  EXPECT_EQ(area->progressLine()->label(), "Generating Reply...");
  EXPECT_FALSE(write->draftButton()->isEnabled());
  QTest::keyClick(write->instructionField()->lineEdit(), Qt::Key_Return);  // a second Return starts nothing
  EXPECT_EQ(service->requests.size(), 1u);

  answer(std::string("Yes, I will come."));
  EXPECT_FALSE(area->progressLine()->isVisible());
  EXPECT_TRUE(write->draftButton()->isEnabled());
  // A draft that arrives folds the Write group and shows the draft section in its place.
  EXPECT_FALSE(write->group()->isExpanded());
  EXPECT_TRUE(area->draftSection()->isVisible());
  EXPECT_EQ(area->draftEditor()->text(), "Yes, I will come.");
  // With no refinement text the Refine button stays disabled. Whitespace alone does not enable it
  // either, unlike an agent answer, where a single space counts.
  EXPECT_FALSE(area->refineButton()->isEnabled());
  QTest::keyClicks(area->refinementField()->lineEdit(), "   ");
  EXPECT_FALSE(area->refineButton()->isEnabled());
  QTest::keyClicks(area->refinementField()->lineEdit(), "shorter");
  EXPECT_TRUE(area->refineButton()->isEnabled());
  QTest::keyClick(area->refinementField()->lineEdit(), Qt::Key_Return);  // refines, as Return above drafts
  ASSERT_EQ(service->requests.size(), 2u);
  answer(std::string("Yes."));

  // Emptying the draft by hand disables Copy and unfolds the Write group again.
  area->draftEditor()->setText({});  // the user deletes the draft
  EXPECT_FALSE(area->copyButton()->isEnabled());
  EXPECT_TRUE(write->group()->isExpanded());
}

// Tab goes round the popover's controls, each showing its ring, as a
// keyboard user meets them with a draft shown: none is skipped, none is a
// stop that shows nothing (the scrolling area), and Tab moves on from the
// draft's editor rather than typing a tab into the draft.
TEST_F(MailPopoverViewTest, TabGoesRoundTheControlsWithADraft) {
  draftInWriteMode("Dear Dana");
  // Waiting for the fold matters: controls inside the folded group must be out of the Tab chain
  // before the walk begins.
  ASSERT_TRUE(gui_test::waitUntilAnimationsEnd(*view));  // "Customize Draft" folds
  auto* area = view->draftArea();
  view->modePicker()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(gui_test::waitUntil([&] { return view->modePicker()->hasFocus(); }));
  std::vector<QWidget*> stops;
  // At most eight presses; the walk ends when the focus comes back to the mode picker. The bound
  // stops a chain that never closes, which then fails as a mismatch in the list of stops.
  for (int i = 0; i < 8 && (stops.empty() || stops.back() != view->modePicker()); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops.push_back(QApplication::focusWidget());
    // The class name in the message shows which stop took the focus without drawing a ring.
    EXPECT_TRUE(ui::showsFocusRing(*stops.back())) << stops.back()->metaObject()->className();
  }
  // The Refine button waits for an instruction.
  EXPECT_EQ(stops, (std::vector<QWidget*>{view->writePanel()->group()->header(), area->draftEditor()->plainTextEdit(),
                                          area->refinementField()->lineEdit(), area->copyButton(), view->modePicker()}));
  // The draft is unchanged, so the Tab pressed in the editor moved the focus on instead of typing
  // into it.
  EXPECT_EQ(popover().currentDraft.get(), "Dear Dana");
}

TEST_F(MailPopoverViewTest, DraftIsCopiedAsTheProviderSentIt) {
  // A no-break space, CR LF line ends, a line separator, Qt's frame marks
  // U+FDD0 and U+FDD1, and a final CR: an editor holds none of these as they
  // are.
  const std::string sent =
      "Dear\xC2\xA0" "Dana,\r\nYes.\xE2\x80\xA8See you\xEF\xB7\x90soon\xEF\xB7\x91\r\nSam\r";
  // Arrival alone copies the draft: the pasteboard holds the exact bytes before any click on Copy.
  draftInWriteMode(sent);
  EXPECT_EQ(popover().currentDraft.get(), sent);
  EXPECT_EQ(platform::Pasteboard::general().string(), sent);
  // Only the start of the editor's text is checked, since the editor does not hold the provider's
  // characters as they are.
  EXPECT_TRUE(view->draftArea()->draftEditor()->text().startsWith("Dear"));

  // The user's own edit changes what was typed and nothing else.
  auto* edit = view->draftArea()->draftEditor()->plainTextEdit();
  // Typing at the end appends to the bytes the provider sent, not to the editor's altered text, so
  // the model keeps the original and changes only the edit.
  edit->moveCursor(QTextCursor::End);
  QTest::keyClicks(edit, "!");
  EXPECT_EQ(popover().currentDraft.get(), sent + "!");
  QTest::mouseClick(view->draftArea()->copyButton(), Qt::LeftButton);
  EXPECT_EQ(platform::Pasteboard::general().string(), sent + "!");
}

TEST_F(MailPopoverViewTest, DraftEditorIsOutlinedInHalfTransparentGrey) {
  draftInWriteMode("Dear Dana");
  auto* editor = view->draftArea()->draftEditor();
  // The editor keeps at least this height even for a one-line draft.
  EXPECT_GE(editor->height(), 150);
  QImage image = gui_test::render(*editor, editor->size());
  // Samples the outline at the left edge, halfway down, blended over white.
  QColor outline = gui_test::colorOverWhite(image, QPoint(0, image.height() / 2));
  // Grey (142, 142, 147) at half opacity over the editor's white.
  EXPECT_NEAR(outline.red(), 199, 3);
  EXPECT_NEAR(outline.blue(), 201, 3);
}

TEST_F(MailPopoverViewTest, FailureShowsTheErrorLine) {
  QTest::mouseClick(view->writePanel()->draftButton(), Qt::LeftButton);
  // A failed result shows its message after the prefix "Error: " and no draft section.
  answer(std::unexpected(platform::makeError("Test", 1, "HTTP error: 503")));
  EXPECT_TRUE(view->draftArea()->errorLine()->isVisible());
  EXPECT_EQ(view->draftArea()->errorLine()->text(), "Error: HTTP error: 503");
  EXPECT_FALSE(view->draftArea()->draftSection()->isVisible());
}

TEST_F(MailPopoverViewTest, AgentQuestionsAndTheReplyButton) {
  clickSegment(EditorMode::aiAgent);
  auto* agent = view->agentPanel();
  ASSERT_TRUE(agent->isVisible());
  QTest::mouseClick(agent->analyzeButton(), Qt::LeftButton);
  // The Analyze button is replaced by the analyzing indicator while the question request is
  // pending.
  EXPECT_FALSE(agent->analyzeButton()->isVisible());
  EXPECT_TRUE(agent->analyzingIndicator()->isVisible());
  EXPECT_FALSE(view->draftArea()->progressLine()->isVisible());  // the question request is not a draft request
  // The answer is split on newlines, one question per line, so two lines give two answer fields.
  answer(std::string("Can you attend?\nAny diet?"));
  EXPECT_FALSE(agent->analyzeButton()->isVisible());
  ASSERT_TRUE(agent->questionsGroup()->isVisible());
  EXPECT_EQ(agent->questionsGroup()->y(), 0);  // the Analyze button's padding left with it
  ASSERT_EQ(agent->answerFields().size(), 2);
  // Drafting needs at least one answer that is not empty.
  EXPECT_FALSE(agent->draftButton()->isEnabled());
  QTest::keyClicks(agent->answerFields()[1]->lineEdit(), " ");  // a space counts
  EXPECT_TRUE(agent->draftButton()->isEnabled());
  // userAnswers has one entry per question, in field order, with untouched fields held as empty
  // strings.
  EXPECT_EQ(popover().userAnswers.get(), (std::vector<std::string>{"", " "}));
  QTest::mouseClick(agent->draftButton(), Qt::LeftButton);
  answer(std::string("Happy to come."));
  // A draft that arrives folds the questions group, as it folds the Write group in Write mode.
  EXPECT_FALSE(agent->questionsGroup()->isExpanded());
  EXPECT_EQ(view->draftArea()->draftEditor()->text(), "Happy to come.");
}

TEST_F(MailPopoverViewTest, FailedAnalysisShowsTheAnalyzeButtonAgain) {
  clickSegment(EditorMode::aiAgent);
  QTest::mouseClick(view->agentPanel()->analyzeButton(), Qt::LeftButton);
  // A failed analysis brings the Analyze button back and prefixes the error with "Error generating
  // questions: ".
  answer(std::unexpected(platform::makeError("Test", 1, "offline")));
  EXPECT_TRUE(view->agentPanel()->analyzeButton()->isVisible());
  EXPECT_EQ(view->agentPanel()->errorLine()->text(), "Error generating questions: offline");
}

TEST_F(MailPopoverViewTest, CopyConfirmsForThreeSeconds) {
  // The draft is set on the model directly, with no request, so no copy happens on arrival; the
  // clipboard holds other text so that only the click can put the draft there.
  popover().currentDraft = std::string("Dear Dana");  // typed by hand
  popover().hasGeneratedDraft = true;
  auto* area = view->draftArea();
  QApplication::clipboard()->setText("something else");
  EXPECT_FALSE(area->copiedMessage()->isVisible());
  QElapsedTimer elapsed;
  elapsed.start();
  QTest::mouseClick(area->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "Dear Dana");
  EXPECT_TRUE(area->copiedMessage()->isVisible());
  EXPECT_EQ(area->copiedMessage()->text(), "Copied to Clipboard!");
  ASSERT_TRUE(gui_test::waitUntil([&] { return !area->copiedMessage()->isVisible(); }));
  // 2900 rather than 3000 leaves room for timer and event-loop slack in the three seconds.
  EXPECT_GE(elapsed.elapsed(), 2900);
}

TEST_F(MailPopoverViewTest, ResizeStaysWithinBoundsAndIsStoredAndReused) {
  dragGrip(5, 5);  // shorter than 10 points: nothing happens
  EXPECT_EQ(view->size(), QSize(450, 550));
  // From 450 by 550: 450 + 170 = 620 wide and 550 - 70 = 480 tall, both within bounds and stored
  // as preferences.
  dragGrip(170, -70);
  EXPECT_EQ(view->size(), QSize(620, 480));
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.doubleValue("preferredPopoverWidthKey"), 620);
  EXPECT_EQ(defaults.doubleValue("preferredPopoverHeightKey"), 480);
  dragGrip(1000, 1000);
  // Clamped to the largest size, 800 by 768.
  EXPECT_EQ(view->size(), QSize(800, 768));
  dragGrip(-1000, -1000);
  // Clamped to the smallest size, 350 by 300.
  EXPECT_EQ(view->size(), QSize(350, 300));
  // The grip stays in the bottom-right corner after every resize.
  EXPECT_EQ(view->resizeHandle()->geometry().bottomRight(), view->rect().bottomRight());

  open();  // the next popover opens at the stored size
  EXPECT_EQ(view->size(), QSize(350, 300));
}

TEST_F(MailPopoverViewTest, VoiceAgentShowsComingSoon) {
  clickSegment(EditorMode::voiceAgent);
  EXPECT_TRUE(view->voicePanel()->isVisible());
  EXPECT_NE(gui_test::findByText(*view->voicePanel(), "Coming soon!"), nullptr);
}

// Every allowed width shows all of the content: the scroll area scrolls
// only vertically, and no control reaches past its visible width.
class PopoverWidthTest : public MailPopoverViewTest, public ::testing::WithParamInterface<int> {
 protected:
  // The controls that stick out past the visible width, by class and text.
  std::string controlsCutOff() {
    // Lets pending layout run before any geometry is read.
    QCoreApplication::processEvents();
    QWidget* viewport = view->scrollArea()->viewport();
    QStringList cut;
    // Checks every descendant of the scroll area's content, not just the direct children.
    for (auto* widget : view->scrollArea()->widget()->findChildren<QWidget*>()) {
      // Widgets hidden inside the view, or of zero width, cannot stick out on screen.
      if (!widget->isVisibleTo(view.get()) || widget->width() == 0) continue;
      // The widget's right edge is mapped into viewport coordinates, so it can be compared with
      // the visible width however deeply it is nested.
      int right = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
      if (right > viewport->width())
        cut << QString("%1 \"%2\" ends at %3 of %4")
                   .arg(widget->metaObject()->className(), widget->property("text").toString())
                   .arg(right)
                   .arg(viewport->width());
    }
    // An empty string means nothing is cut off, which is what the check below expects.
    return cut.join("; ").toStdString();
  }

  void expectEverythingFits(const QString& phase) {
    EXPECT_FALSE(view->scrollArea()->horizontalScrollBar()->isVisible()) << phase.toStdString();
    EXPECT_EQ(controlsCutOff(), "") << phase.toStdString();
    // Pictures are saved only at the narrowest and widest widths.
    if (GetParam() == 350 || GetParam() == 800)
      gui_test::renderToPng(*view, QString("popover-%1-%2").arg(GetParam()).arg(phase), view->size());
  }
};

TEST_P(PopoverWidthTest, ContentFitsWithoutHorizontalScrolling) {
  // Folding at once: the layout is final when the state is.
  for (auto* group : view->findChildren<ui::DisclosureGroup*>()) group->setAnimated(false);
  // Setting the model's width resizes the view, so each run starts at the width of its parameter.
  popover().currentWidth = GetParam();
  ASSERT_EQ(view->width(), GetParam());
  expectEverythingFits("write");

  draftInWriteMode("Hi Dana,\n\nYes, I will be there on Friday and I will bring the slides for the roadmap.\n\nSam");
  // The "Copied" message is up in this phase, so its line is measured too.
  ASSERT_TRUE(view->draftArea()->copiedMessage()->isVisible());
  expectEverythingFits("draft");

  // A long token (here the endpoint of an error) breaks inside itself
  // instead of widening the column.
  QTest::keyClicks(view->draftArea()->refinementField()->lineEdit(), "shorter");
  // Asks for the refinement through the model, so the request is sent whatever the Refine button's
  // state.
  popover().refineDraft();
  answer(std::unexpected(platform::makeError(
      "Test", 1, "Invalid API endpoint URL: 'https://averyveryverylongendpointhostname.example.com/v1/chat/completions'.")));
  expectEverythingFits("error");

  // confirmModeChange applies the selection just made, as Leave Tab does in the alert.
  popover().handleModeSelection(EditorMode::aiAgent);
  popover().confirmModeChange();
  popover().startQuestionAnalysis();
  answer(std::string("Can you attend on Friday at the new office in the city centre?\nAny dietary requirements?\n"
                     "Have you read https://docs.example.com/d/1aBcDeFgHiJkLmNoPqRsTuVwXyZ0123456789abcdef/edit?"));
  expectEverythingFits("questions");

  // A second analysis in the same panel, answered with an error this time.
  popover().startQuestionAnalysis();
  answer(std::unexpected(platform::makeError("Test", 1, "Could not reach averyveryverylongendpointhostname.example.com")));
  expectEverythingFits("question-error");
}

// Covers both bounds, 350 and 800, the default of 450, and two widths between; each run is named
// after its width, such as "Width350".
INSTANTIATE_TEST_SUITE_P(Widths, PopoverWidthTest, ::testing::Values(350, 380, 410, 450, 800),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

// Pictures of the popover in its main phases, under <build>/gui-renders, for
// a person to compare with the intended layout.
TEST_F(MailPopoverViewTest, RendersEachPhase) {
  // Waits for folding to finish, so each picture shows the layout as it ends up.
  auto picture = [&](const QString& name) {
    EXPECT_TRUE(gui_test::waitUntilAnimationsEnd(*view));  // disclosure groups fold and unfold
    gui_test::renderToPng(*view, "popover-" + name, view->size());
  };
  picture("write-fresh");

  QTest::keyClicks(view->writePanel()->instructionField()->lineEdit(), "say yes");
  QTest::mouseClick(view->writePanel()->draftButton(), Qt::LeftButton);
  // Taken before the answer, while the request is still pending.
  picture("write-drafting");
  answer(std::string("Hi Dana,\n\nYes, I will be there on Friday.\n\nBest,\nSam"));
  picture("write-draft-shown");

  QTest::keyClicks(view->draftArea()->refinementField()->lineEdit(), "shorter");
  QTest::mouseClick(view->draftArea()->refineButton(), Qt::LeftButton);
  answer(std::unexpected(platform::makeError("Test", 1, "HTTP error: 503")));
  picture("write-error");

  // A fresh popover, so the agent pictures show nothing left over from Write mode.
  open();
  clickSegment(EditorMode::aiAgent);
  picture("agent-fresh");
  QTest::mouseClick(view->agentPanel()->analyzeButton(), Qt::LeftButton);
  picture("agent-analyzing");
  answer(std::string("Can you attend on Friday?\nAny dietary requirements?\nWill you present the roadmap?"));
  // An answer is typed in before the picture, so it shows the Draft button enabled.
  QTest::keyClicks(view->agentPanel()->answerFields()[0]->lineEdit(), "yes");
  picture("agent-questions");

  open();
  clickSegment(EditorMode::aiAgent);
  QTest::mouseClick(view->agentPanel()->analyzeButton(), Qt::LeftButton);
  answer(std::unexpected(platform::makeError("Test", 1, "Could not connect to the server.")));
  picture("agent-question-error");

  // Switching to voice mode works here without an alert: no draft has been made in this popover.
  clickSegment(EditorMode::voiceAgent);
  picture("voice");
}

// The controls that follow each other under Tab, from the Mode control.
using TabStops = std::vector<QWidget*>;

// What the keyboard reaches in a widget: its focus proxy where it has one.
QWidget* stop(QWidget* widget) {
  while (widget->focusProxy()) widget = widget->focusProxy();
  // Follows the proxy chain to its end, so a wrapper widget is compared by the editor that really
  // takes the focus.
  return widget;
}

// The style controls in the order they stand on screen: scenario, length, emotion.
TabStops styleStops(const quorbel::views::DraftStyleControlsView& style) {
  return {stop(style.scenarioPicker()), stop(style.lengthSlider()->slider()), stop(style.emotionSlider()->slider())};
}

TabStops draftStops(MailPopoverView& view) {
  auto* area = view.draftArea();
  // The Refine button waits for an instruction.
  return {stop(area->draftEditor()), stop(area->refinementField()), area->copyButton()};
}

// The header first, then one stop per answer field, then the style controls, then Draft.
TabStops agentWithQuestions(MailPopoverView& view) {
  auto* agent = view.agentPanel();
  TabStops stops{agent->questionsGroup()->header()};
  for (auto* field : agent->answerFields()) stops.push_back(stop(field));
  for (auto* control : styleStops(*agent->styleControls()))
    stops.push_back(control);
  stops.push_back(agent->draftButton());
  return stops;
}

// Tab and Shift+Tab follow the controls as they stand on the screen, top
// to bottom, in every mode and phase: the answers to the guiding questions
// come right under their group's header, before the style controls.
struct TabPhase {
  // Used as the name of the test instance and in failure messages.
  const char* name;
  // Brings the fresh popover into the phase before the walk.
  std::function<void(MailPopoverViewTest&)> reach;
  std::function<TabStops(MailPopoverView&)> stops;  // after the Mode control, which ends the round
};
// Lets gtest print a phase by its name, not as raw bytes.
void PrintTo(const TabPhase& p, std::ostream* os) { *os << p.name; }

void showQuestions(MailPopoverViewTest& test) {
  test.clickSegment(EditorMode::aiAgent);
  QTest::mouseClick(test.view->agentPanel()->analyzeButton(), Qt::LeftButton);
  test.answer(std::string("Can you attend?\nAny diet?"));
  test.view->agentPanel()->answerFields()[0]->setText("Yes");  // the Draft button takes the focus only then
}

class PopoverTabOrderTest : public MailPopoverViewTest, public ::testing::WithParamInterface<TabPhase> {
 public:
  // Starts every walk at the mode picker with a Tab focus reason, so its ring shows and the round
  // has a fixed start.
  TabStops walk(Qt::Key key) {
    auto* mode = view->modePicker();
    mode->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(gui_test::waitUntil([&] { return mode->hasFocus(); }));
    TabStops stops;
    // At most sixteen presses; the walk stops once the focus returns to the mode picker, which is
    // recorded as the last stop.
    for (int i = 0; i < 16 && (stops.empty() || stops.back() != mode); ++i) {
      // Backtab is sent together with Shift, as a keyboard produces it.
      QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      stops.push_back(QApplication::focusWidget());
    }
    return stops;
  }
};

TEST_P(PopoverTabOrderTest, FollowsTheScreenTopToBottom) {
  GetParam().reach(*this);
  // Folding must end first, or folded controls would still be in the chain.
  ASSERT_TRUE(gui_test::waitUntilAnimationsEnd(*view));
  TabStops expected = GetParam().stops(*view);
  expected.push_back(view->modePicker());
  EXPECT_EQ(walk(Qt::Key_Tab), expected);
  // Every stop except the final mode picker is reversed, since the backward round also ends there:
  // {a, b, c, mode} becomes {c, b, a, mode}.
  std::reverse(expected.begin(), expected.end() - 1);
  EXPECT_EQ(walk(Qt::Key_Backtab), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, PopoverTabOrderTest,
    ::testing::Values(
        TabPhase{"WriteBeforeADraft", [](MailPopoverViewTest&) {},
                 [](MailPopoverView& view) {
                   auto* write = view.writePanel();
                   // Before a draft: the group's header, the instruction, the style controls, then
                   // Draft.
                   TabStops stops{write->group()->header(), stop(write->instructionField())};
                   for (auto* control : styleStops(*write->styleControls())) stops.push_back(control);
                   stops.push_back(write->draftButton());
                   return stops;
                 }},
        TabPhase{"WriteWithADraft", [](MailPopoverViewTest& test) { test.draftInWriteMode("Dear Dana"); },
                 [](MailPopoverView& view) {
                   // With a draft, the folded group leaves only its header, followed by the
                   // draft's stops.
                   TabStops stops{view.writePanel()->group()->header()};
                   for (auto* control : draftStops(view)) stops.push_back(control);
                   return stops;
                 }},
        TabPhase{"AgentBeforeItsQuestions", [](MailPopoverViewTest& test) { test.clickSegment(EditorMode::aiAgent); },
                 [](MailPopoverView& view) { return TabStops{view.agentPanel()->analyzeButton()}; }},
        TabPhase{"AgentWithItsQuestions", showQuestions, agentWithQuestions},
        TabPhase{"AgentWithADraft",
                 [](MailPopoverViewTest& test) {
                   showQuestions(test);
                   QTest::mouseClick(test.view->agentPanel()->draftButton(), Qt::LeftButton);
                   test.answer(std::string("Happy to come."));
                 },
                 [](MailPopoverView& view) {
                   TabStops stops{view.agentPanel()->questionsGroup()->header()};
                   for (auto* control : draftStops(view)) stops.push_back(control);
                   return stops;
                 }},
        TabPhase{"VoiceAgent", [](MailPopoverViewTest& test) { test.clickSegment(EditorMode::voiceAgent); },
                 [](MailPopoverView&) { return TabStops{}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Return in an answer goes on to the next, as in a form; in the last it
// drafts, as Return in Write's instruction does, once there is an answer.
TEST_F(MailPopoverViewTest, ReturnInAnAnswerGoesOnAndInTheLastDrafts) {
  clickSegment(EditorMode::aiAgent);
  QTest::mouseClick(view->agentPanel()->analyzeButton(), Qt::LeftButton);
  answer(std::string("Can you attend?\nAny diet?\nWhen?"));
  const auto fields = view->agentPanel()->answerFields();
  ASSERT_EQ(fields.size(), 3);
  // Counted after the analysis, which has already made a request.
  const auto requests = service->requests.size();
  // Return in the last field with every answer empty sends nothing.
  QTest::keyClick(fields[2]->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(service->requests.size(), requests);  // nothing to draft from
  fields[0]->lineEdit()->setFocus();
  ASSERT_TRUE(gui_test::waitUntil([&] { return fields[0]->lineEdit()->hasFocus(); }));
  QTest::keyClicks(fields[0]->lineEdit(), "Yes");
  QTest::keyClick(fields[0]->lineEdit(), Qt::Key_Return);
  // Return in an answer that is not the last moves the focus on to the next field.
  EXPECT_TRUE(fields[1]->lineEdit()->hasFocus());
  QTest::keyClick(fields[1]->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(fields[2]->lineEdit()->hasFocus());
  EXPECT_EQ(service->requests.size(), requests);
  // In the last field, with one answer given, Return sends the draft request.
  QTest::keyClick(fields[2]->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(service->requests.size(), requests + 1);
  EXPECT_EQ(popover().userAnswers.get(), (std::vector<std::string>{"Yes", "", ""}));
}

// A draft that arrives takes the keyboard, however it was asked for: the
// control that asked was disabled or folded away while it came.
struct DraftRequest {
  const char* name;
  std::function<void(MailPopoverViewTest&)> ask;  // with the keyboard, the way a person does
};
void PrintTo(const DraftRequest& r, std::ostream* os) { *os << r.name; }

void pressReturnIn(QWidget* field) {
  // Focuses with a Tab reason and waits, so the Return reaches a field that really has the focus.
  field->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(gui_test::waitUntil([&] { return field->hasFocus(); }));
  QTest::keyClick(field, Qt::Key_Return);
}

class DraftFocusTest : public MailPopoverViewTest, public ::testing::WithParamInterface<DraftRequest> {};

TEST_P(DraftFocusTest, ArrivesWithTheFocusInTheDraftBox) {
  GetParam().ask(*this);
  answer(std::string("Dear Dana"));
  ASSERT_TRUE(gui_test::waitUntilAnimationsEnd(*view));
  // After the draft arrives, the focus sits in the draft's text editor itself, not in its wrapper.
  EXPECT_EQ(QApplication::focusWidget(), view->draftArea()->draftEditor()->plainTextEdit());
  EXPECT_EQ(popover().currentDraft.get(), "Dear Dana");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DraftFocusTest,
    ::testing::Values(
        DraftRequest{"Write",
                     [](MailPopoverViewTest& test) {
                       // Write: Return in the instruction field.
                       pressReturnIn(test.view->writePanel()->instructionField()->lineEdit());
                     }},
        DraftRequest{"AIAgent",
                     [](MailPopoverViewTest& test) {
                       showQuestions(test);
                       auto* draft = test.view->agentPanel()->draftButton();
                       draft->setFocus(Qt::TabFocusReason);
                       // AI Agent: Space on the focused Draft button presses it.
                       QTest::keyClick(draft, Qt::Key_Space);
                     }},
        DraftRequest{"Refinement",
                     [](MailPopoverViewTest& test) {
                       test.draftInWriteMode("Dear Dan");
                       auto* field = test.view->draftArea()->refinementField();
                       // Refinement: the instruction is set, then Return in its field sends the
                       // refinement of the first draft.
                       field->setText("Dana, not Dan");
                       pressReturnIn(field->lineEdit());
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

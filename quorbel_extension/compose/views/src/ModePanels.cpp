/*
 * Builds the Write, AI Agent and Voice Agent panels of the compose popover on top of a shared
 * MailPopoverModel. Bindings make visibility, enabled state, expansion and field text follow the
 * model's properties, while buttons and Return keys call the model's actions. The AI Agent panel
 * rebuilds its answer fields each time the model's question list changes, and wires their Tab
 * order and Return chaining as it does. Lambdas capture the model by reference, so it must outlive
 * the panels.
 */
#include "compose_views/ModePanels.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "compose_views/DraftStyleControlsView.hpp"
#include "compose_views/PopoverParts.hpp"
#include "ui/Divider.hpp"
#include "ui/Palette.hpp"
#include "ui/Text.hpp"
#include "ui/Typography.hpp"

namespace quorbel::views {

namespace {

// Section headings in the AI Agent panel use the headline font and the label colour.
QLabel* headline(const QString& text, QWidget* parent) {
  return ui::makeText(text, ui::font(ui::TextStyle::headline), ui::color::label(), parent);
}

}  // namespace

WritePanel::WritePanel(MailPopoverModel& popover, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  group_ = new ui::DisclosureGroup("Customize Draft", this);
  // The group container takes no focus itself, so Tab passes on to the widgets inside it.
  group_->setFocusPolicy(Qt::NoFocus);
  bindings_.expanded(group_, popover.isControlsSectionExpanded);
  column->addWidget(group_);
  auto* content = group_->contentLayout();
  content->setSpacing(10);

  instruction_ = new ui::TextField("Your instructions...", ui::FieldStyle::roundedBorder(), group_->content());
  bindings_.text(instruction_, popover.userPrompt);
  // Return in the instruction field and the Draft button both call generateReply, so either one
  // starts the same request.
  connect(instruction_, &ui::TextField::returnPressed, this, [&popover] { popover.generateReply(); });
  content->addWidget(instruction_);
  content->addSpacing(8);
  style_ = new DraftStyleControlsView(popover, group_->content());
  content->addWidget(style_);

  draft_ = makeDraftButton(group_->content());
  connect(draft_, &ui::StyledButton::clicked, this, [&popover] { popover.generateReply(); });
  // The Draft button is greyed out while a request is running, so the button cannot start a second
  // one.
  bindings_.observe<bool>(popover.isLoading, [this](bool loading) { draft_->setEnabled(!loading); });
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 5, 0, 0);
  row->addWidget(draft_);
  row->addStretch();
  content->addLayout(row);
}

AIAgentPanel::AIAgentPanel(MailPopoverModel& popover, QWidget* parent) : QWidget(parent), popover_(popover) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  // The button's top padding goes with it when questions take its place.
  auto* analyzeRow = new QWidget(this);
  auto* analyzeLayout = new QVBoxLayout(analyzeRow);
  // The 20 px top margin sits on the wrapper rather than the button, so hiding the wrapper also
  // removes the gap.
  analyzeLayout->setContentsMargins(0, 20, 0, 0);
  analyze_ = new ui::StyledButton("Analyze Email & Get Questions", ui::ButtonStyle::bordered(), analyzeRow);
  connect(analyze_, &ui::StyledButton::clicked, this, [&popover] { popover.startQuestionAnalysis(); });
  analyzeLayout->addWidget(analyze_, 0, Qt::AlignLeft);
  column->addWidget(analyzeRow);
  bindings_.recompute(
      [analyzeRow, &popover] {
        // The row is hidden once questions exist or while analysis runs. During analysis the
        // progress indicator below takes its place.
        analyzeRow->setVisible(!popover.hasGeneratedQuestions.get() && !popover.isLoadingQuestions.get());
      },
      popover.hasGeneratedQuestions, popover.isLoadingQuestions);

  analyzing_ = new ui::ProgressIndicator("Analyzing Email & Generating Questions...", this);
  column->addWidget(analyzing_);
  bindings_.visible(analyzing_, popover.isLoadingQuestions);

  error_ = makeErrorText(this);
  column->addWidget(error_);
  // A null error hides the line. A non-null one shows its description after the "Error generating
  // questions:" prefix.
  bindings_.observe<platform::ErrorPtr>(popover.questionGenerationError, [this](const platform::ErrorPtr& error) {
    error_->setVisible(error != nullptr);
    if (error)
      ui::setWrappingText(error_, QString::fromStdString("Error generating questions: " + error->localizedDescription()));
  });

  questions_ = new ui::DisclosureGroup("Answer AI Questions", this);
  questions_->setFocusPolicy(Qt::NoFocus);
  bindings_.expanded(questions_, popover.isQuestionsSectionExpanded);
  column->addWidget(questions_);
  auto* content = questions_->contentLayout();
  content->addWidget(headline("Please answer the following...", questions_->content()));
  questionList_ = new QWidget(questions_->content());
  auto* questionColumn = new QVBoxLayout(questionList_);
  questionColumn->setContentsMargins(0, 0, 0, 0);
  content->addWidget(questionList_);
  content->addSpacing(5);
  content->addWidget(new ui::Divider(questions_->content()));
  content->addSpacing(5);
  content->addWidget(headline("Customize Reply Style:", questions_->content()));
  // The negative spacing pulls the style controls 5 px closer to their heading, offsetting the
  // layout's normal spacing.
  content->addSpacing(-5);
  style_ = new DraftStyleControlsView(popover, questions_->content());
  content->addWidget(style_);
  content->addWidget(new ui::Divider(questions_->content()));
  draft_ = makeDraftButton(questions_->content());
  connect(draft_, &ui::StyledButton::clicked, this, [&popover] { popover.generateReplyFromAnswers(); });
  content->addWidget(draft_, 0, Qt::AlignLeft);

  bindings_.observe<std::vector<std::string>>(popover.aiQuestions,
                                              [this](const auto& questions) { rebuildQuestions(questions); });
  bindings_.recompute(
      [this, &popover] {
        // Generated questions with an empty list still keep the group hidden, because there would
        // be nothing to answer.
        questions_->setVisible(popover.hasGeneratedQuestions.get() && !popover.aiQuestions->empty());
      },
      popover.hasGeneratedQuestions, popover.aiQuestions);
  bindings_.recompute(
      [this, &popover] {
        const auto& answers = popover.userAnswers.get();
        bool anyAnswer = std::any_of(answers.begin(), answers.end(), [](const auto& a) { return !a.empty(); });
        // Whitespace counts as an answer. For example, answers {"", "yes"} enable Draft, while
        // {"", ""} or a running request disable it.
        draft_->setEnabled(!popover.isLoading.get() && anyAnswer);
      },
      popover.isLoading, popover.userAnswers);
}

void AIAgentPanel::rebuildQuestions(const std::vector<std::string>& questions) {
  // Only the direct children are deleted, which are the entries from the previous rebuild. Their
  // labels, fields and connections go with them, and Qt removes deleted widgets from the layout.
  qDeleteAll(questionList_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  ui::TextField* previous = nullptr;
  for (std::size_t index = 0; index < questions.size(); ++index) {
    auto* entry = new QWidget(questionList_);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    auto* question = ui::makeText({}, ui::font(ui::TextStyle::body), ui::color::label(), entry);
    question->setWordWrap(true);
    ui::setWrappingText(question, QString::fromStdString(questions[index]));
    column->addWidget(question);
    auto* answer = new ui::TextField("Your answer...", ui::FieldStyle::roundedBorder(), entry);
    // Answers already in the model are restored by position. Because the textChanged connection is
    // made after setText, this prefill does not write back to the model. Indices past the end of
    // the answers leave the field empty.
    if (index < popover_.userAnswers->size()) answer->setText(QString::fromStdString(popover_.userAnswers.get()[index]));
    connect(answer, &ui::TextField::textChanged, this,
            [this, index](const QString& text) { popover_.setAnswer(index, text.toStdString()); });
    column->addWidget(answer);
    questionList_->layout()->addWidget(entry);
    // Made after everything else, the fields would come last to Tab; they
    // stand under the group's header, above the style controls.
    QWidget::setTabOrder(previous ? static_cast<QWidget*>(previous) : questions_->header(), answer);
    // Return goes on to the next answer, as a form is filled in; in the
    // last it drafts, as in Write's instruction.
    if (previous)
      connect(previous, &ui::TextField::returnPressed, answer, [answer] { answer->setFocus(Qt::TabFocusReason); });
    previous = answer;
  }
  if (previous)
    connect(previous, &ui::TextField::returnPressed, this, [this] {
      // The last field's Return drafts only when the Draft button is enabled, so it follows the
      // same rule: no request running and at least one answer. With no questions there is no
      // previous field, and nothing is connected.
      if (draft_->isEnabled()) popover_.generateReplyFromAnswers();
    });
}

// The search is recursive, because the fields sit inside per-question entry widgets rather than
// directly under the list.
QList<ui::TextField*> AIAgentPanel::answerFields() const { return questionList_->findChildren<ui::TextField*>(); }

// The panel holds only static, centred text with a 200 px minimum height, and it takes no model.
VoiceAgentPanel::VoiceAgentPanel(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(200);
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  auto* title = ui::makeText("🎙️ Voice Agent Mode", ui::font(ui::TextStyle::title), ui::color::label(), this);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(5);
  auto* soon = ui::makeText("Coming soon!", ui::font(ui::TextStyle::callout), ui::color::secondaryLabel(), this);
  soon->setAlignment(Qt::AlignCenter);
  column->addWidget(soon);
}

}  // namespace quorbel::views

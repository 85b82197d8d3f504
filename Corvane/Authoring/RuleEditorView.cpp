#include "Corvane/Authoring/RuleEditorView.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"
#include "Corvane/Authoring/VisualPipelineEditorView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

// The line under the header, in the scheme's border colour.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), CVNTheme::borderColor(colorSchemeOf(*this)));
    }
};

QLineEdit* textField(const char* objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setFont(kitFont(13));
    field->setClearButtonEnabled(false);
    return field;
}

// Sets the text only when it differs, so the cursor of a field being typed in stays where it is.
void showText(QLineEdit* field, const std::string& text) {
    const QString shown = qtString(text);
    if (field->text() != shown) field->setText(shown);
}

void place(QLineEdit* field, const std::string& placeholder) {
    const QString text = qtString(placeholder);
    field->setPlaceholderText(text);
    field->setAccessibleName(text);
}

// A card whose content is a column spaced 12; the column is handed back for filling.
QVBoxLayout* cardColumn(QWidget*& card) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* made = new GlassCard(16, 14, false);
    made->setContent(content);
    card = made;
    return column;
}

QStringList scopeSegments(const RuleEditorModel& model) {
    QStringList segments;
    for (const std::string& segment : model.scopeSegments()) segments << qtString(segment);
    return segments;
}

}  // namespace

RuleEditorView::RuleEditorView(std::shared_ptr<RuleEditorModel> model, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), pages_(new QStackedWidget) {
    setObjectName("ruleEditor");
    setWindowModality(Qt::WindowModal);
    setFixedSize(RuleEditorModel::kWidth, RuleEditorModel::kHeight);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages_);
    editor_ = buildEditor();
    notFoundPage_ = buildNotFound();
    pages_->addWidget(editor_);
    pages_->addWidget(notFoundPage_);
    // No button of the sheet is its default: none draws as one, and Return presses none.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    changes_ = model_->observeChanges([this] { refresh(); });
    refresh();
}

RuleEditorView::~RuleEditorView() {
    changes_.reset();
    // Closed or not, the sheet going ends its recording.
    model_->close();
    // The content draws the model: it goes first, before the model may (Qt would delete it after).
    delete pages_;
}

QWidget* RuleEditorView::buildEditor() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(8);
    header->addWidget(new CVNLogoView(26));
    title_ = new KitLabel(QString(), 16, FontWeight::bold);
    title_->setObjectName("editorTitle");
    header->addWidget(title_);
    header->addStretch(1);
    done_ = new ProminentButton;
    done_->setObjectName("done");
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done_);
    column->addLayout(header);
    column->addWidget(new Hairline);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(18);
    stack->addWidget(buildDetailsCard());
    stack->addWidget(buildContextCard());
    pipeline_ = new VisualPipelineEditorView(model_->pipeline());
    pipeline_->setObjectName("pipeline");
    stack->addWidget(pipeline_);
    stack->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setObjectName("editorScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    return page;
}

QWidget* RuleEditorView::buildDetailsCard() {
    QWidget* card = nullptr;
    QVBoxLayout* stack = cardColumn(card);
    detailsTitle_ = new KitLabel(QString(), 14, FontWeight::semibold);
    stack->addWidget(detailsTitle_);
    name_ = textField("ruleName");
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->editName(text.toStdString()); });
    stack->addWidget(name_);
    showHUD_ = new QCheckBox;
    showHUD_->setObjectName("showHUD");
    showHUD_->setFont(kitFont(13));
    connect(showHUD_, &QCheckBox::clicked, this, [this](bool checked) { model_->setShowHUDFeedback(checked); });
    stack->addWidget(showHUD_);
    picker_ = new TriggerPickerSection(model_->triggerPicker());
    stack->addWidget(picker_);
    return card;
}

QWidget* RuleEditorView::buildContextCard() {
    QWidget* card = nullptr;
    QVBoxLayout* stack = cardColumn(card);
    contextTitle_ = new KitLabel(QString(), 14, FontWeight::semibold);
    stack->addWidget(contextTitle_);

    scope_ = new SegmentedControl(scopeSegments(*model_));
    scope_->setObjectName("scope");
    scope_->setAccessibleName(qtString(RuleEditorModel::kScopeLabel));
    scope_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(scope_, &SegmentedControl::segmentChosen, this, [this](int index) {
        model_->chooseScope(index == 0 ? AppContext::Scope::global : AppContext::Scope::specificApps);
    });
    stack->addWidget(scope_);

    bundles_ = textField("bundleIdentifiers");
    connect(bundles_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->editBundleText(text.toStdString()); });
    // Once the typing is over the field reads as the list it stored.
    connect(bundles_, &QLineEdit::editingFinished, this, [this] { showText(bundles_, model_->bundleText()); });
    stack->addWidget(bundles_);
    titlePattern_ = textField("windowTitlePattern");
    connect(titlePattern_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->editTitlePatternText(text.toStdString()); });
    stack->addWidget(titlePattern_);
    return card;
}

QWidget* RuleEditorView::buildNotFound() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    column->addStretch(1);
    notFound_ = new KitLabel(qtString(RuleEditorModel::kNotFoundText), 13);
    notFound_->setObjectName("ruleNotFound");
    notFound_->setAlignment(Qt::AlignCenter);
    column->addWidget(notFound_);
    // The sheet can always be closed.
    notFoundDone_ = new ProminentButton;
    notFoundDone_->setObjectName("notFoundDone");
    connect(notFoundDone_, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(notFoundDone_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

bool RuleEditorView::showsEditor() const {
    return pages_->currentWidget() == editor_;
}

void RuleEditorView::refresh() {
    const QString doneText = qtString(model_->doneText());
    for (QPushButton* button : {done_, notFoundDone_}) {
        button->setText(doneText);
        button->setAccessibleName(doneText);
    }
    setWindowTitle(qtString(model_->title()));
    scroll_->verticalScrollBar()->setAccessibleName(windowTitle());
    if (!model_->isRuleFound()) {
        pages_->setCurrentWidget(notFoundPage_);
        return;
    }
    pages_->setCurrentWidget(editor_);
    title_->setText(qtString(model_->title()));

    detailsTitle_->setText(qtString(model_->detailsTitle()));
    place(name_, model_->namePlaceholder());
    showText(name_, model_->nameText(name_->text().toStdString()));
    showHUD_->setText(qtString(model_->showHUDLabel()));
    showHUD_->setAccessibleName(showHUD_->text());
    showHUD_->setChecked(model_->showHUDFeedback());

    contextTitle_->setText(qtString(model_->contextTitle()));
    const QStringList segments = scopeSegments(*model_);
    if (scope_->segment(0)->text() != segments.value(0) || scope_->segment(1)->text() != segments.value(1))
        scope_->setSegmentTexts(segments);
    scope_->setCurrentIndex(model_->scope() == AppContext::Scope::global ? 0 : 1);
    bundles_->setVisible(model_->showsBundleField());
    place(bundles_, model_->bundlePlaceholder());
    showText(bundles_, model_->bundleText(bundles_->text().toStdString()));
    place(titlePattern_, model_->titlePatternPlaceholder());
    showText(titlePattern_, model_->titlePatternText(titlePattern_->text().toStdString()));
}

void RuleEditorView::done(int result) {
    model_->close();
    QDialog::done(result);
}

void RuleEditorView::keyPressEvent(QKeyEvent* event) {
    // There is no default button: Return ends a field's editing and closes nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace cvn

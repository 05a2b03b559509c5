/*
 * Builds a preview dialog with a row of page and zoom buttons above a page-count label and a
 * QPrintPreviewWidget that draws on the caller's printer. The widget asks for the pages through
 * paintRequested, which runs the paint job and keeps its outcome. Each previewChanged refreshes
 * the page label and the arrow buttons. The printer's page layout is copied when the dialog is
 * built and written back when it is destroyed.
 */
#include "PrintPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Auto-default is off so that Enter presses the default button, not whichever button the focus
// last passed through.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
} // namespace

TPrintPreview::TPrintPreview(QPrinter& printer, TPaintJob paintJob, QWidget* parent)
    : QDialog(parent), printer_(printer), layout_(printer.pageLayout()), paintJob_(std::move(paintJob)) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Afdrukvoorbeeld"));
    setProperty("helpContext", 30);
    resize(760, 560);

    PreviousButton = MakeButton(this, "PreviousButton", QStringLiteral("&Vorige"));
    NextButton = MakeButton(this, "NextButton", QStringLiteral("V&olgende"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    ZoomInButton = MakeButton(this, "ZoomInButton", QStringLiteral("&Inzoomen"));
    ZoomOutButton = MakeButton(this, "ZoomOutButton", QStringLiteral("&Uitzoomen"));
    WholePageButton = MakeButton(this, "WholePageButton", QStringLiteral("&Hele pagina"));
    CloseButton = MakeButton(this, "CloseButton", QStringLiteral("&Sluiten"));
    CloseButton->setDefault(true);
    PageCountLabel = new QLabel(this);
    PageCountLabel->setObjectName(QStringLiteral("PageCountLabel"));
    // The preview draws on the very printer the real print uses, so its pages, paper and
    // orientation match what printing would give.
    PreviewWidget = new QPrintPreviewWidget(&printer_, this);
    PreviewWidget->setObjectName(QStringLiteral("PreviewWidget"));
    // Opens showing a whole page; "Hele pagina" returns to this mode after zooming.
    PreviewWidget->setZoomMode(QPrintPreviewWidget::FitInView);

    auto* buttons = new QHBoxLayout;
    for (QWidget* widget :
         {static_cast<QWidget*>(PreviousButton), static_cast<QWidget*>(NextButton), static_cast<QWidget*>(PageLabel)})
        buttons->addWidget(widget);
    buttons->addSpacing(16);
    for (QWidget* widget : {ZoomInButton, ZoomOutButton, WholePageButton})
        buttons->addWidget(widget);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(PageCountLabel);
    column->addWidget(PreviewWidget, 1);

    connect(PreviewWidget, &QPrintPreviewWidget::paintRequested, this, &TPrintPreview::PaintRequested);
    connect(PreviewWidget, &QPrintPreviewWidget::previewChanged, this, &TPrintPreview::ShowPage);
    connect(PreviousButton, &QPushButton::clicked, this,
            [this] { PreviewWidget->setCurrentPage(PreviewWidget->currentPage() - 1); });
    connect(NextButton, &QPushButton::clicked, this,
            [this] { PreviewWidget->setCurrentPage(PreviewWidget->currentPage() + 1); });
    connect(ZoomInButton, &QPushButton::clicked, PreviewWidget, [this] { PreviewWidget->zoomIn(); });
    connect(ZoomOutButton, &QPushButton::clicked, PreviewWidget, [this] { PreviewWidget->zoomOut(); });
    connect(WholePageButton, &QPushButton::clicked, PreviewWidget, &QPrintPreviewWidget::fitInView);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

TPrintPreview::~TPrintPreview() {
    // The engine may have turned the page for "Automatisch"; the real print chooses again for itself.
    printer_.setPageLayout(layout_);
}

void TPrintPreview::PaintRequested(QPrinter* printer) {
    // Each repaint runs the whole job again and replaces the outcome, so Outcome() always reports
    // the latest drawing.
    outcome_ = paintJob_(*printer);
    PageCountLabel->setText(outcome_.End == TPrintJobEnd::Printed ? PageCountText(outcome_.CountPagesValue)
                                                                  : outcome_.Error);
}

void TPrintPreview::ShowPage() {
    const int page = PreviewWidget->currentPage();
    const int pages = PreviewWidget->pageCount();
    PageLabel->setText(QStringLiteral("Pagina %1 van %2").arg(page).arg(pages));
    // With six pages, page 1 disables Vorige, page 6 disables Volgende, and page 2 enables both.
    PreviousButton->setEnabled(page > 1);
    NextButton->setEnabled(page < pages);
}

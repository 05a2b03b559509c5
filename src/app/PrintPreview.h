#pragma once

#include <functional>

#include <QDialog>
#include <QPageLayout>

#include "print/PrintJob.h"

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

// The print preview: the pages that printing would give, drawn by the same print engine over the same printer into
// Qt's preview widget. It only shows: closing it prints nothing and leaves the printer as it found it.
class TPrintPreview : public QDialog {
    Q_OBJECT
public:
    // Draws the whole job on the printer it is given, which is then in preview mode.
    using TPaintJob = std::function<TPrintJobOutcome(QPrinter& printer)>;

    TPrintPreview(QPrinter& printer, TPaintJob paintJob, QWidget* parent = nullptr);
    ~TPrintPreview() override;

    // How the last drawing of the pages went.
    const TPrintJobOutcome& Outcome() const { return outcome_; }

    QPrintPreviewWidget* PreviewWidget = nullptr;
    QLabel* PageCountLabel = nullptr; // the page count in the print question's words, or what went wrong
    QLabel* PageLabel = nullptr;      // "Pagina 2 van 6"
    QPushButton* PreviousButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* ZoomInButton = nullptr;
    QPushButton* ZoomOutButton = nullptr;
    QPushButton* WholePageButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void PaintRequested(QPrinter* printer);
    void ShowPage();

    QPrinter& printer_;
    QPageLayout layout_;
    TPaintJob paintJob_;
    TPrintJobOutcome outcome_;
};

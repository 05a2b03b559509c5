#pragma once

#include "publish/ResultSheet.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QSettings;

// The event's name and place that head a published result sheet, kept in the preferences from one run to the next.
TSheetHeading LoadSheetHeading(const QSettings& preferences);
void SaveSheetHeading(QSettings& preferences, const TSheetHeading& heading);

// "Evenement": the name and place for the title of the published sheet. Without a name the print header's own
// text, else "Uitslag" and the race's name, heads it.
class TEvenement : public QDialog {
    Q_OBJECT
public:
    explicit TEvenement(QWidget* parent = nullptr);

    // The heading as changed on OK; nothing on cancel.
    std::optional<TSheetHeading> Execute(const TSheetHeading& current);

    QLineEdit* EventName = nullptr;
    QLineEdit* Place = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

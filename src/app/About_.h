#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class TDesignLayout;
class QUrl;

// The "Informatie" box: product, version, author and two links.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    // Fills the author line and shows the box modally.
    void ShowAbout();

    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

    // How links are opened; tests replace it.
    static std::function<bool(const QUrl&)> OpenUrl;

    static const QString kMailAddress;
    static const QString kWebAddress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDesignLayout* layout_ = nullptr;
};

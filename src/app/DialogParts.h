#pragma once

#include "DesignLayout.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>

class QBoxLayout;
class QDialog;

// The dialogs place their controls at their design spots, each with the object name the rest of the program
// knows it by. In a container with a design layout the spot is the design rectangle, which grows when the font
// the control gets needs more room.
template <class T, class... Args> T* PlaceChild(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
    auto* child = new T(std::forward<Args>(args)..., parent);
    child->setObjectName(QString::fromLatin1(name));
    if (TDesignLayout* layout = TDesignLayout::Of(parent))
        layout->Add(child, geometry);
    else
        child->setGeometry(geometry);
    return child;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    return PlaceChild<QLabel>(parent, name, geometry, text);
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    return PlaceChild<QPushButton>(parent, name, geometry, text);
}

// A group box with a design layout of its own when its parent has one.
inline QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    if (TDesignLayout* layout = TDesignLayout::Of(parent))
        layout->AddGroup(group, geometry);
    else
        group->setGeometry(geometry);
    return group;
}

inline QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, QRect geometry,
                               bool checked = false) {
    auto* box = PlaceChild<QCheckBox>(parent, name, geometry, text);
    box->setChecked(checked);
    return box;
}

inline TSpinEdit* MakeSpinEdit(QWidget* parent, const char* name, int minimum, int maximum, int maxLength,
                               QRect geometry) {
    auto* spin = PlaceChild<TSpinEdit>(parent, name, geometry);
    spin->SetRange(minimum, maximum);
    spin->SetMaxLength(maxLength);
    return spin;
}

// The foot of a dialog laid out in a column: "&Ok" (the default button, accepts) and "&Annuleren" (rejects) at the
// right, named OkButton and CancelButton.
struct TOkCancelRow {
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};
TOkCancelRow AddOkCancelRow(QDialog* dialog, QBoxLayout* column);

#pragma once
// The small preset dialogs of the legacy diagrams: draw mode, cell voltage
// level, cell pen sizes and curve colours, with the colour button the last
// one uses. Each shows the caller's value when it opens and writes it back
// only on OK; out-of-range input is clamped.
#include "LegacyMyFontColor.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace legacy {

class TGraphDrawModeDlg : public QDialog {
    Q_OBJECT
public:
    TGraphDrawModeDlg(QWidget* parent, int minimum, int maximum, int32_t* value);
    QSlider* Slider() const { return m_slider; }
    void accept() override;

private:
    int32_t* m_value;
    QSlider* m_slider;
};

class TUCLevelDlg : public QDialog {
    Q_OBJECT
public:
    // caption and label: null keeps the resource texts.
    TUCLevelDlg(QWidget* parent, double* value, double minimum, double maximum, const char* caption,
                const char* label);
    QLineEdit* Edit() const { return m_edit; }
    QLabel* Label() const { return m_label; }
    void accept() override;

private:
    double* m_value;
    double m_minimum, m_maximum;
    QLabel* m_label;
    QLineEdit* m_edit;
};

// An up-down control: two arrow buttons, and the arrow and page keys in its
// buddy edit field, that step the number in the field and stop at the ends
// of their range.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QWidget* parent, QLineEdit* buddy);
    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int GetPosition() const;
    void Step(int delta);
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }
    // The step of the page keys.
    static constexpr int PageStep = 5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0, m_maximum = 100;
};

class TPenSizeDlg : public QDialog {
    Q_OBJECT
public:
    // values: the first of count values (null: no rows at all).
    TPenSizeDlg(QWidget* parent, int32_t* values, int count, int minimum, int maximum, const char* caption,
                const char* prefix);
    QLabel* Label(int row) const { return m_labels[row]; }
    QLineEdit* Edit(int row) const { return m_edits[row]; }
    TUpDown* UpDown(int row) const { return m_updowns[row]; }
    void accept() override;

    static constexpr int Rows = 14;

private:
    int32_t* m_values;
    int m_count;
    int m_minimum, m_maximum;
    QLabel* m_labels[Rows] = {};
    QLineEdit* m_edits[Rows] = {};
    TUpDown* m_updowns[Rows] = {};
};

// A push button that shows its colour as a rounded face and opens the
// colour dialog when clicked.
class TColorButton : public QPushButton, public TMyFontColor {
    Q_OBJECT
public:
    TColorButton(QWidget* parent, int id, COLORREF color);
    COLORREF GetButtonColor() const { return m_buttonColor; }
    void SetButtonColor(COLORREF color);
    // The colour dialog on the button's colour; true when a colour was chosen.
    bool ChooseButtonColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    QWidget* DialogOwner() const override { return const_cast<TColorButton*>(this); }
    bool HasDialogOwner() const override { return true; }

private:
    COLORREF m_buttonColor;
};

class TCellColorDlg : public QDialog {
    Q_OBJECT
public:
    // colors: the first of count colours (null: no buttons at all).
    TCellColorDlg(QWidget* parent, COLORREF* colors, int count, const char* caption, const char* prefix);
    TColorButton* Button(int i) const { return m_buttons[i]; }
    void accept() override;

    static constexpr int Buttons = 14;

private:
    COLORREF* m_colors;
    int m_count;
    TColorButton* m_buttons[Buttons] = {};
};

} // namespace legacy

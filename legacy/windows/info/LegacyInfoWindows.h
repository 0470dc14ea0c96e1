#pragma once
// The small windows of live values outside the MDI area: each pack's info
// window (its latest computed row), the cursor info window (the diagram
// point under the mouse) and the "Cells" dialog (the latest cell record).
// Closing one hides it; the frames keep their placement in the ini file.
#include "LegacyAkkuData.h"
#include "LegacyInfoTexts.h"
#include "LegacyToolFrame.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <string>

class QLabel;

namespace legacy {

// Command ids of the windows' own menus.
enum InfoCommand : int { CM_CURSOR_TIME_SEC = 12201, CM_PACK_TIME_SEC = 12202 };

class TAkkuInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit TAkkuInfoWindow(QWidget* parent = nullptr);

    void SetValues(const TAkkuDataClw& row);
    // Formats the rows again (after the time format changed).
    void UpdateTexts();
    const TAkkuDataClw& Row() const { return m_row; }

    QLabel* Label(int row) const { return m_labels[row]; }
    QLabel* Value(int row) const { return m_values[row]; }
    static constexpr int RowPitch = 20;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TAkkuDataClw m_row;
    QLabel* m_labels[PackInfoRows] = {};
    QLabel* m_values[PackInfoRows] = {};
};

class TAkkuInfoClientWindow : public TToolFrame {
    Q_OBJECT
public:
    TAkkuInfoClientWindow(QWidget* parent, const QString& title, TAkkuInfoWindow* client);

    // The frame of pack 1 ("Akku1", "Akku 1", "Pack1" or "Pack 1") has the 14 cell rows.
    bool IsPackOne() const { return m_packOne; }
    int Rows() const { return m_packOne ? 25 : 9; }
    const std::string& KeyName() const { return m_key; }
    TAkkuInfoWindow* InfoWindow() const { return m_info; }
    static constexpr int Width = 140;

private:
    bool m_packOne;
    TAkkuInfoWindow* m_info;
};

class TCursorInfoWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 24;
    explicit TCursorInfoWindow(QWidget* parent = nullptr);

    // Null clears the headline; a new headline clears the rows.
    void SetCaption(const char* text);
    void SetValues(const TAkkuInfo& info);
    void UpdateValues();
    QString Headline() const;
    QLabel* Label(int row) const { return m_labels[row]; }
    QLabel* Value(int row) const { return m_values[row]; }
    const TAkkuInfo& Table() const { return m_info; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_headline;
    QLabel* m_head = nullptr;
    TAkkuInfo m_info;
    QLabel* m_labels[Rows] = {};
    QLabel* m_values[Rows] = {};
};

class TCursorInfoClientWindow : public TToolFrame {
    Q_OBJECT
public:
    TCursorInfoClientWindow(QWidget* parent, const QString& title, TCursorInfoWindow* client);
    TCursorInfoWindow* InfoWindow() const { return m_info; }

private:
    TCursorInfoWindow* m_info;
};

// The process-wide cursor info window (null while there is none).
extern TCursorInfoWindow* CursorInfoWindow;

class TCellInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCellInfoDlg(QWidget* parent = nullptr);
    void SetValues(const CAkkuDataCellInfoData& cells);
    // 0 the time (604), 1 .. 21 the values (742 .. 762).
    QLabel* Static(int index) const { return m_statics[index]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void FollowLanguage();
    QLabel* m_statics[22] = {};
};

// Shows a label's text only when it differs (as the window's statics do).
void SetStaticText(QLabel* label, const std::string& text);

} // namespace legacy

#pragma once
// The dialogs on recorded data: "Akku Data" edits time, voltage, current and
// temperature of one stored record of a pack; "Info" edits the date, time
// and two comment lines of a pack's header.
#include "LegacyAkkuData.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace legacy {

class TDrawDocument;
class TUpDown;

class TEditAkkuDatenDlg : public QDialog {
    Q_OBJECT
public:
    TEditAkkuDatenDlg(TDrawDocument* document, QWidget* parent, int index);

    // Shows record k when the document has it (k below 0 names none).
    void ShowRecord(int k);
    int RecordIndex() const { return m_index; }
    bool IsChanged() const { return m_changed; }

    // The four values as the edits read; false when record k does not exist.
    void Collect(int32_t values[4]) const;
    bool Store();
    void SetToAll();
    void Revert();
    void accept() override;

    QLineEdit* NumberEdit() const { return m_edits[0]; }
    // 0 time, 1 voltage, 2 current, 3 temperature.
    QLineEdit* ValueEdit(int i) const { return m_edits[1 + i]; }
    TUpDown* UpDown() const { return m_upDown; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* SetToAllButton() const { return m_setToAll; }
    QPushButton* RevertButton() const { return m_revert; }

private:
    enum class Source { Other, NumberEdit, UpDown };
    void Show(int k, Source source);
    void UpdateButtons();

    TDrawDocument* m_doc;
    int m_index;
    int32_t m_values[Rec::Count] = {};
    QLineEdit* m_edits[5] = {};
    TUpDown* m_upDown = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_setToAll = nullptr;
    QPushButton* m_revert = nullptr;
    bool m_changed = false;
    bool m_ready = false;
    bool m_filling = false;
};

class TCrvInfoDlg : public QDialog {
    Q_OBJECT
public:
    TCrvInfoDlg(TDrawDocument* document, QWidget* parent);

    QLineEdit* DateEdit() const { return m_edits[0]; }
    QLineEdit* TimeEdit() const { return m_edits[1]; }
    QLineEdit* CommentEdit(int line) const { return m_edits[1 + line]; } // 1 or 2
    int ActiveComment() const { return m_active; }
    void Copy();
    void Insert();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDrawDocument* m_doc;
    unsigned char m_header[766] = {};
    QLineEdit* m_edits[4] = {};
    int m_active = 1;
};

} // namespace legacy

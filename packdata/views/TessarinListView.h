#pragma once
// The value list of a pack document: one line per record, one column per
// computed value, following the document's notifications (new lines during
// recording scroll into view while auto-scroll is on). Lines are formatted
// when they are shown, so a list of a million records opens at once.
//
// The lines are an item view of its own rather than a table view: every line
// is as high as the font, so a line's place is its index times that height
// and nothing is kept per line. A table view keeps a header section per line
// and works out every line's position again after each insertion, so a new
// record in a list of a million lines cost milliseconds; here it costs the
// same however many lines there are.
#include "AkkuData.h"
#include "DocView.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class CTessarinDoc;
class QAbstractItemView;
class QHeaderView;
class QPrinter;
class QWidget;

enum TessarinListCommand : UINT {
    ID_LIST_EDIT_ITEM = 32927,
    ID_LIST_CLEAR = 32928,
    ID_LIST_SCROLL = 32929
};

class CTessarinListView : public CView
{
public:
    static constexpr int MaxColumns = CAkkuDataClw::ColumnCount;

    CTessarinListView();
    ~CTessarinListView() override;

    CTessarinDoc* GetDocument() const;
    void OnInitialUpdate() override;
    QWidget* Widget() const;
    // The lines (model, selection, scroll bars) and their column header.
    QAbstractItemView* Table() const;
    QHeaderView* Header() const;

    // Inserts the line of the record at `index`; scrolls to it when allowed.
    void AddRow(int index, bool suppressScroll);
    void DeleteLine(int index);
    void DeleteAllLines();
    void ScrollToRow(int index);
    void OnDelete();

    int GetLineCount() const { return m_lines; }
    int GetColumnCount() const { return m_columns; }
    bool IsAutoScroll() const { return m_autoScroll != 0; }
    void SetAutoScroll(bool on) { m_autoScroll = on ? 1 : 0; }
    const CTimebase& GetTimebase() const { return m_timebase; }
    // The text of a cell of a line as shown.
    QString CellText(int line, int column) const;
    void OnContextMenu(const QPoint& globalPos);

    // Printing: the print dialog, the default printer and the preview. The
    // lines print as a table with the header row on every page.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Prints with the progress window; false when cancelled or failed (a
    // failure is reported).
    bool PrintTo(QPrinter& printer);
    // Per column, texts as long as the longest text of its lines: the
    // print-out's column widths are planned from them.
    std::vector<QStringList> LongestTexts() const;

    // Columns for a document's value count: + 5 above 4 values, else + 4,
    // then + 1 for the time; never more than the 36 names.
    static int ColumnCountFor(int valueCount);
    // The text of one column of a computed row (the view's time base turns
    // ticks into seconds when the row has no sample time).
    static QString FormatCell(const CAkkuDataClw& row, int column, const CTimebase& timebase);

private:
    class Model;
    class TableWidget;
    friend class Model;

    // The least and the greatest value a column has shown, and whether it
    // has shown a line without a value.
    struct ColumnExtent
    {
        bool present = false;
        bool missing = false;
        double low = 0.0;
        double high = 0.0;
    };
    // A column is at least as wide as the values of the lines it has shown:
    // the lines first .. last (those that come into view) widen it where
    // their texts need more room.
    void MeasureLines(int first, int last);
    void MeasureLinesInView();
    void ForgetValues();
    void WidenFor(int column, const QString& text);

    QPointer<QWidget> m_widget;
    TableWidget* m_table = nullptr;
    Model* m_model = nullptr;
    int m_lines = 0;
    int m_columns = 0;
    int m_autoScroll = 1;
    CTimebase m_timebase;
    std::vector<ColumnExtent> m_extents;
    // The room a column gives beside its text.
    int m_cellPadding = 0;
};

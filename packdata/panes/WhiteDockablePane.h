#pragma once
// The base of the info panes: a dockable pane whose client area has the
// system window colour, with the rows placed at fixed pixel positions.
// The rows are made when the pane is first shown, or earlier when a caller
// needs them (MakeContents): a pane the layout keeps hidden costs no labels.
#include "WinTypes.h"

#include <QDockWidget>

#include <array>
#include <vector>

class CColorStatic;

class CWhiteDockablePane : public QDockWidget
{
public:
    explicit CWhiteDockablePane(const QString& title, QWidget* parent = nullptr);
    ~CWhiteDockablePane() override;

    // Background of the client area from the system window colour (at
    // creation and when the system colours change).
    virtual void UpdateColors();
    COLORREF GetBackground() const { return m_background; }
    QWidget* Client() const { return m_client; }

    // The room the rows take; a pane lower than that scrolls them.
    void SetRowsSize(const QSize& size);
    static constexpr int MinimumRowsHeight = 60;

    // Makes the rows now unless they exist; every road to them goes here.
    void MakeContents();
    bool HasContents() const { return m_hasContents; }

    // A row's caption and value statics, in the order the rows were made
    // (null for a row the pane does not have).
    CColorStatic* Caption(int row) { return RowStatic(row, 0); }
    CColorStatic* Value(int row) { return RowStatic(row, 2); }

protected:
    // The pane's rows, made once.
    virtual void BuildContents() = 0;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A static at (x, y) of the client area, 16 pixels high.
    CColorStatic* MakeStatic(const QString& text, int alignment, int x, int y, int width);
    // A row of the panes at height y: its caption, a colon and its value "---".
    using Row = std::array<CColorStatic*, 3>;
    Row MakeRow(const QString& caption, int y);
    // The rows MakeRow made, in its order.
    const std::vector<Row>& Rows() const { return m_rows; }
    // The panes' menu "Time as &sec" with its check mark; true when chosen.
    bool RunTimeAsSecondsMenu(UINT commandId, bool checked, const QPoint& globalPos);

private:
    CColorStatic* RowStatic(int row, int column);

    QWidget* m_client = nullptr;
    std::vector<Row> m_rows;
    COLORREF m_background = 0;
    bool m_hasContents = false;
};

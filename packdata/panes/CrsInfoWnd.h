#pragma once
// The cursor info pane: the values under the diagram cursor (or of the axis
// under the mouse) with a caption naming where they come from.
#include "AkkuInfo.h"
#include "WhiteDockablePane.h"

#include <array>

constexpr UINT ID_CURSORINFO_TIME_SEC = 32863;

class CCrsInfoWnd : public CWhiteDockablePane
{
public:
    explicit CCrsInfoWnd(QWidget* parent = nullptr);
    ~CCrsInfoWnd() override;

    // A caption that differs from the one held replaces it and clears every
    // row to "---" (null shows an empty caption).
    void SetCaption(const QString* text);
    const QString& GetCaption() const { return m_caption; }
    void SetInfo(const CAkkuInfo& info);
    const CAkkuInfo& GetInfo() const { return m_info; }
    void UpdateValues();

    CColorStatic* CaptionStatic()
    {
        MakeContents();
        return m_captionStatic;
    }

protected:
    void BuildContents() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CColorStatic* m_captionStatic = nullptr;
    QString m_caption;
    CAkkuInfo m_info;
};

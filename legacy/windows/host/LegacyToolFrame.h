#pragma once
// The frame of a small window outside the MDI area (pack info, cursor info,
// online data): a tool window with a caption whose close box hides it, a
// client that fills it, and a placement kept in the ini file as the
// rectangle of its frame, "left top width height". The frame reads its
// placement when it is made (a place off the screen or larger than it comes
// back on the screen) and writes it when it is destroyed. A place that had
// to be fitted to a smaller screen is the user's layout for the larger one:
// it is written back as it was read until the user moves or sizes the frame.
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace legacy {

// The height of a caption (the system's minimum window height).
int CaptionHeight();

struct FramePlacement {
    int left, top, width, height;
};
// Reads up to four numbers "%d %d %d %d" from the key into the placement;
// numbers that are missing keep what the placement held. False when the key
// yielded no text at all.
bool ReadPlacement(const std::string& section, const std::string& key, const std::string& defaultText,
                   FramePlacement& placement);
void WritePlacement(const std::string& section, const std::string& key, const QRect& rect);

// A new run: the small windows are placed anew from what the ini file holds.
void ForgetPlacesKeptTogether();

class TToolFrame : public QWidget {
    Q_OBJECT
public:
    TToolFrame(QWidget* parent, const QString& title, std::string section, std::string key, int iconId);
    ~TToolFrame() override;

    // The client fills the frame; the frame owns it.
    void SetClient(QWidget* client);
    QWidget* Client() const { return m_client; }
    // Places the frame (title bar and borders included) of the window that
    // is not shown yet. A place off the screen comes back moved as one with
    // the other small windows' stored places, so that they keep their
    // arrangement and none lies wholly under another. A default place (the
    // ini file holds none for the window) keeps off the menu titles where
    // the screen has room.
    void Place(const FramePlacement& placement);
    // The placement as it is written: the frame's rectangle.
    QRect Placement() const;
    // Writes the placement now (the destructor does it too).
    void SavePlacement();
    // The frame gets neither a minimise nor a maximise box from the window
    // manager (call before the window is first shown).
    void WithoutMinMaxBoxes();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Shown or hidden: the caption may follow the language.
    virtual void ShownOrHidden() {}

    std::string m_section;
    std::string m_key;

private:
    // The frame the window had when it was hidden last.
    QRect HiddenPlacement() const;

    QWidget* m_client = nullptr;
    QRect m_hiddenFrame, m_hiddenClient;
    // The stored place when it was not the one the frame got, or the place
    // it had on a monitor that went away, until the user moves the frame.
    std::optional<QRect> m_keptFrame;
    bool m_withoutMinMaxBoxes = false;
    bool m_kindSet = false;
};

} // namespace legacy

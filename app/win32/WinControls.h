#pragma once
// The main window's own controls as child windows of one class that paints through
// WinPictures.h: the bevelled panel, the raised label, the port notice, the percent bar and
// the blinking decision line. Each object owns its window (destroyed with it or by its parent,
// whichever comes first). A label's text is also its window's text, for tests and screen
// readers. Places are device pixels; the look's pictures are made at 100 % and enlarged to
// the look's Scale, their texts drawn at it.
// Texts are UTF-8. Threading: UI thread only.

#include "skin/draw/KRScale.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

struct TPaintLook {
    HFONT Font;
    TScale Scale;
};

class TPaintedWindow {
public:
    virtual ~TPaintedWindow();
    TPaintedWindow(const TPaintedWindow&) = delete;
    TPaintedWindow& operator=(const TPaintedWindow&) = delete;

    HWND Handle() const { return FHandle; }

protected:
    // Creates the window as a child of parent at place (parent's client pixels).
    TPaintedWindow(HWND parent, const RECT& place, TPaintLook look, DWORD exStyle = 0);
    virtual void Paint(HDC dc, SIZE size) = 0;
    // Messages other than painting; true when handled, with result.
    virtual bool Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    const TPaintLook& Look() const { return FLook; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    HWND FHandle = nullptr;
    TPaintLook FLook;
};

// The panel that holds the controls down to the versions. Its children's notices (commands,
// tree notices, owner-drawn items, colours) go on to its own parent, so the window handles them
// in one place wherever a control lies. It takes part in the dialog keys (Tab) as a container.
class TBevelPanel : public TPaintedWindow {
public:
    TBevelPanel(HWND parent, const RECT& place, TPaintLook look);

protected:
    void Paint(HDC dc, SIZE size) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// A label sized to its text; a right-aligned one keeps its right edge when the text changes.
// OnClick runs on a left click over it.
class TRaisedLabel : public TPaintedWindow {
public:
    TRaisedLabel(HWND parent, int left, int top, const std::string& text, bool alignRight,
                 TPaintLook look);
    void SetText(const std::string& text);
    std::function<void()> OnClick;

protected:
    void Paint(HDC dc, SIZE size) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void FitToText();
    std::string FText;
    bool FAlignRight;
    int FAnchorX;  // the left edge, or the right edge of a right-aligned label
    int FTop;
};

// A fixed text, its lines centred.
class TNoticeLabel : public TPaintedWindow {
public:
    TNoticeLabel(HWND parent, const RECT& place, const std::string& text, TPaintLook look);
    void SetText(const std::string& text);

protected:
    void Paint(HDC dc, SIZE size) override;

private:
    std::string FText;
};

class TPercentBar : public TPaintedWindow {
public:
    TPercentBar(HWND parent, const RECT& place, TPaintLook look);
    void SetRange(uint32_t maximum, uint32_t position);

protected:
    void Paint(HDC dc, SIZE size) override;

private:
    uint32_t FMaximum = 100;
    uint32_t FPosition = 0;
};

// The text blinks (shown and hidden by turns) while the line is visible; each time it appears
// it starts shown.
class TBlinkLabel : public TPaintedWindow {
public:
    TBlinkLabel(HWND parent, const RECT& place, TPaintLook look);
    void SetText(const std::string& text, COLORREF color);
    void SetVisible(bool visible);

protected:
    void Paint(HDC dc, SIZE size) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    std::string FText;
    COLORREF FColor = 0;
    bool FTextShown = true;
};

}  // namespace kv

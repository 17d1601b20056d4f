#pragma once
// The main window's own controls as child windows of one class that paints through
// WinPictures.h: the bevelled panel, the raised label, the percent bar and the blinking
// decision line. Each object owns its window (destroyed with it or by its parent, whichever
// comes first). Texts are UTF-8. Threading: UI thread only.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class TPaintedWindow {
public:
    virtual ~TPaintedWindow();
    TPaintedWindow(const TPaintedWindow&) = delete;
    TPaintedWindow& operator=(const TPaintedWindow&) = delete;

    HWND Handle() const { return FHandle; }

protected:
    // Creates the window as a child of parent at place (parent's client pixels).
    TPaintedWindow(HWND parent, const RECT& place, HFONT font, DWORD exStyle = 0);
    HFONT Font() const { return FFont; }
    virtual void Paint(HDC dc, const RECT& client) = 0;
    // Messages other than painting; true when handled, with result.
    virtual bool Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    HWND FHandle = nullptr;
    HFONT FFont;
};

// The panel that holds the controls down to the versions. Its children's notices (commands,
// tree notices, owner-drawn items, colours) go on to its own parent, so the window handles them
// in one place wherever a control lies. It takes part in the dialog keys (Tab) as a container.
class TBevelPanel : public TPaintedWindow {
public:
    TBevelPanel(HWND parent, const RECT& place, HFONT font);

protected:
    void Paint(HDC dc, const RECT& client) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// A label sized to its text; a right-aligned one keeps its right edge when the text changes.
// OnClick runs on a left click over it.
class TRaisedLabel : public TPaintedWindow {
public:
    TRaisedLabel(HWND parent, int left, int top, const std::string& text, bool alignRight,
                 HFONT font);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);
    std::function<void()> OnClick;

protected:
    void Paint(HDC dc, const RECT& client) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void FitToText();
    std::string FText;
    bool FAlignRight;
    int FAnchorX;  // the left edge, or the right edge of a right-aligned label
    int FTop;
};

class TPercentBar : public TPaintedWindow {
public:
    TPercentBar(HWND parent, const RECT& place, HFONT font);
    void SetRange(uint32_t maximum, uint32_t position);
    int Percent() const;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    uint32_t FMaximum = 100;
    uint32_t FPosition = 0;
};

// The text blinks (shown and hidden by turns) while the line is visible; each time it appears
// it starts shown.
class TBlinkLabel : public TPaintedWindow {
public:
    static constexpr UINT BlinkMs = 500;

    TBlinkLabel(HWND parent, const RECT& place, HFONT font);
    void SetText(const std::string& text, COLORREF color);
    void SetVisible(bool visible);
    const std::string& Text() const { return FText; }
    bool TextShown() const { return FTextShown; }

protected:
    void Paint(HDC dc, const RECT& client) override;
    bool Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    std::string FText;
    COLORREF FColor = 0;
    bool FTextShown = true;
};

}  // namespace kv

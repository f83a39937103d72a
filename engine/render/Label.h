// Text drawn with a bitmap font. The font is white with a dark outline, so the label's colour
// tints the glyphs; opacity fades them. Lines are separated by '\n'.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace hd {

class BitmapFont;

class Label : public Node {
public:
    enum class Alignment { Left, Center, Right };

    // A missing or malformed font logs one line and gives a label of size 0 that still keeps
    // its string.
    static Label* create(const std::string& text, const std::string& fontFile);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& fontFile() const { return fontFile_; }
    // How lines shorter than the widest sit in the label. Centre by default.
    void setAlignment(Alignment a);
    Alignment getAlignment() const { return align_; }

    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "Label"; }
    std::string describeText() const override { return text_; }

protected:
    Label();

private:
    struct PlacedGlyph {
        Rect local;  // in the label's own coordinates, y up
        float u0, v0, u1, v1;
        int page;
    };
    void layout();

    std::string text_;
    std::string fontFile_;
    std::shared_ptr<const BitmapFont> font_;
    std::vector<RefPtr<Texture>> pages_;
    std::vector<PlacedGlyph> quads_;
    Alignment align_ = Alignment::Center;
    std::vector<hd::Quad> scratch_;
};

}  // namespace hd

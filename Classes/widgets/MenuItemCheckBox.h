// A two-image on/off switch that sits in a menu like any image button. The state flips on the
// press; the callback runs when the press is released on it and reads the new state.
#pragma once

#include <string>

#include "engine/scene/Menu.h"

namespace hd {
class Sprite;
}

class MenuItemCheckBox : public hd::MenuItem {
public:
    static MenuItemCheckBox* itemWithCheckedImage(const std::string& checkedFile, const std::string& uncheckedFile,
                                                  Callback callback);
    void setIsChecked(bool checked);
    bool getIsChecked() const { return checked_; }

    void activate() override;
    void selected() override;
    std::string describeImage() const override;

private:
    void initWithImages(const std::string& checkedFile, const std::string& uncheckedFile);

    bool checked_ = false;
    hd::Sprite* checkedImage_ = nullptr;    // children of the item
    hd::Sprite* uncheckedImage_ = nullptr;
};

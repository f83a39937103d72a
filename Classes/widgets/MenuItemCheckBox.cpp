/*
 * Stacks two images in one menu item and shows the one that matches checked_. The factory loads
 * both and sets the callback; after that a press goes through selected(), which flips the state,
 * and activate() hands over to the base class.
 */
#include "widgets/MenuItemCheckBox.h"

#include "engine/render/Sprite.h"

using namespace hd;

MenuItemCheckBox* MenuItemCheckBox::itemWithCheckedImage(const std::string& checkedFile,
                                                         const std::string& uncheckedFile, Callback callback) {
    auto* item = makeAutoreleased<MenuItemCheckBox>();
    item->initWithImages(checkedFile, uncheckedFile);
    item->setCallback(std::move(callback));
    item->setEnabled(true);
    return item;
}

void MenuItemCheckBox::initWithImages(const std::string& checkedFile, const std::string& uncheckedFile) {
    checked_ = false;
    checkedImage_ = Sprite::create(checkedFile);
    uncheckedImage_ = Sprite::create(uncheckedFile);
    for (Sprite* s : {checkedImage_, uncheckedImage_}) {
        Size sz = s->getContentSize();
        // Half its own size puts the lower left corner of a centre-anchored image at the item's
        // origin: 60 by 40 goes to (30, 20).
        s->setPosition(sz.width / 2, sz.height / 2);
    }
    // Unchecked first, so the checked image draws on top.
    addChild(uncheckedImage_);
    addChild(checkedImage_);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(checkedImage_->getContentSize());
}

void MenuItemCheckBox::setIsChecked(bool checked) {
    checked_ = checked;
    checkedImage_->setVisible(checked);
    uncheckedImage_->setVisible(!checked);
}

void MenuItemCheckBox::activate() { MenuItem::activate(); }

void MenuItemCheckBox::selected() {
    MenuItem::selected();
    setIsChecked(!getIsChecked());
}

// Follows checked_, so a report names the image of the current state.
std::string MenuItemCheckBox::describeImage() const {
    return checked_ ? checkedImage_->describeImage() : uncheckedImage_->describeImage();
}

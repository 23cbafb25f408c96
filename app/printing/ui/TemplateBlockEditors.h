#pragma once

// The side panels that edit one element of a template's layout list (a text, an image, blank
// lines) and the logo import behind "Image / logo" and "Change image". Each panel works on a copy
// and gives it back on Save; Cancel or closing gives nothing and changes nothing.
// Keys: panels "designTextEditor", "designImageEditor", "designFeedEditor"; the text field
// "design-text-field", size "design-block-size", bold "design-block-bold", alignment
// "design-block-align", width slider "design-image-width", lines "design-feed-lines", the image
// button "design-image-change"; notices "design-image-refused".
#include "printing/TemplateBlock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The chosen picture file's bytes, or none when nothing (or an empty file) was chosen.
using PickImageFile = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)>;

// The platform's file chooser for one picture file, read whole up to just above the logo's file
// limit (a larger file reads as too large).
[[nodiscard]] PickImageFile platformImagePicker();

// Picks a file and turns it into an image element's data; a refused file shows why and gives
// none, a cancelled choice gives none without a word.
[[nodiscard]] QCoro::Task<std::optional<QString>> importLogoImage(QWidget* context, PickImageFile pick);

// Opens the editor of a text, image or feed element; none for other elements or when cancelled.
[[nodiscard]] QCoro::Task<std::optional<TemplateBlock>> editTemplateBlock(QWidget* context,
                                                                          TemplateBlock block,
                                                                          PickImageFile pick);

#pragma once
// Pictures for the letter tests: encoded as a program or a camera writes
// them, and checks of what a picture shows.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

namespace tivra::test {

QByteArray encodedPicture(const QImage& image, const char* format, int quality = -1);

// A camera's JPEG: the bytes with an Exif segment whose orientation tag is
// orientation (6: the picture is to be turned 90° clockwise to stand
// upright), as a phone writes it when held upright.
QByteArray withOrientationTag(const QByteArray& jpeg, quint16 orientation);

// A photo as a phone turned upright stores it: the pixels lie on their
// side, a red band along their top and a blue band along their left, the
// rest white. Turned 90° clockwise it stands upright: blue along the top,
// red down the right side.
QImage sidewaysPicture(const QSize& stored);
// The picture is sidewaysPicture stood upright, at any scale.
bool standsUpright(const QImage& picture);
// Somewhere on screen (a window's grab): the red band stands and the blue
// band lies, the blue one above.
bool standsUprightOnScreen(const QImage& screen);

// A smooth picture with fine detail, as a phone's photo of a course: cheap
// to make at 48 megapixels, and a JPEG of a few megabytes.
QImage photoPicture(int width, int height);
// The picture is photoPicture at any scale: its colours where they belong.
bool showsPhotoPicture(const QImage& picture);

} // namespace tivra::test

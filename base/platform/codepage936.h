#pragma once
// The system's code page 936 conversion, for text that is not pure ASCII.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lumenra::platform {

// Code page 936 conversion of text that is not pure ASCII (codec.h handles the rest):
// the system's own conversion on Windows, Qt's "GBK" converter elsewhere.
QString DecodeCodePage936(QByteArrayView bytes);
QByteArray EncodeCodePage936(QStringView text);

}  // namespace lumenra::platform

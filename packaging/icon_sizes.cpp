// Writes the program's menu icon at the hicolor theme's sizes from one
// image: icon_sizes IMAGE OUTDIR SIZE... makes OUTDIR/SIZExSIZE/apps/podscope.png.
// Sizes above the image's own are refused: an enlarged icon only blurs.
// Threading: one thread, no event loop.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "icon_sizes: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return fail(QStringLiteral("usage: icon_sizes IMAGE OUTDIR SIZE..."));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QImage image(source);
    if (image.isNull())
        return fail(QStringLiteral("cannot read %1").arg(source));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > image.width() || size > image.height())
            return fail(QStringLiteral("size %1 is not within 1..%2")
                            .arg(QString::fromLocal8Bit(argv[i]))
                            .arg(qMin(image.width(), image.height())));
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(dir + QStringLiteral("/podscope.png"));
        if (!out.mkpath(dir)
            || !image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(file))
            return fail(QStringLiteral("cannot write %1").arg(file));
    }
    return 0;
}

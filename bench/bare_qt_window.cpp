// The toolkit's floor for the start-up benchmark: the least a Qt 6 Widgets
// program shows, one frameless window of the calculator's size holding one
// label, nothing else.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(234, 330);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("0"), &window), 0, Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}

#include "main_window.h"

QWidget *MainWindow::create_comparaison_tab()
{
    return new QWidget;
}

void MainWindow::calculer_comparaison() { }

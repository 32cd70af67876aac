#include "main_window.h"

QWidget *MainWindow::create_simulation_tab()
{
    return new QWidget;
}

void MainWindow::update_duree_label(int) { }

void MainWindow::calculer_simulation() { }

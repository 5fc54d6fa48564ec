// Nimbet Note ++: the toolkit starts with the launcher as the start-up form.
#include "app/Form1.h"
#include "platform/forms/Application.h"

int main() {
    return forms::StartUp([]() -> forms::Form& { return forms::New<Form1>(); });
}

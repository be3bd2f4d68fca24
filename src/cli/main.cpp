#include <cstdio>

int main()
{
    std::fputs("lineo-cli: not built yet\n", stderr);
    return 1;
}

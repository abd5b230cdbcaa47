// chenglan-devserver: the stand-in operator's side on loopback.
#include <cstdio>

int main()
{
    std::puts("chenglan-devserver: not built yet");
    return 1;
}

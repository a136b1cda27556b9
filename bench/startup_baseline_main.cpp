// Does nothing, linked with every shared library `sprout` itself links: the
// floor under the start-up benchmark, the time the loader alone needs.
int main()
{
    return 0;
}

#!/usr/bin/perl
# Builds a copy of the example library with the sample engine, the way the program runs it:
# the library folder as current directory, the eight arguments as the documents give them.
use strict;
use warnings;
use bytes;
use Encode ();
use File::Basename qw(dirname);
use File::Copy qw(copy);
use File::Find qw(find);
use File::Path qw(make_path);
use File::Temp qw(tempdir);
use Test::More;

my $source = shift or die "usage: sample_engine_test.pl SOURCE_FOLDER\n";
my $engine = "$source/dist/engine/sample_engine.pl";
my $examples = "$source/examples";

# This file is UTF-8; the library and the engine speak CP932.
sub sj { return Encode::encode('cp932', Encode::decode('UTF-8', $_[0], Encode::FB_CROAK() | Encode::LEAVE_SRC())) }

sub slurp {
    open(my $in, '<:raw', $_[0]) or die "$_[0]: $!";
    local $/;
    return scalar <$in>;
}

sub spew {
    my ($path, $data) = @_;
    make_path(dirname($path));
    open(my $out, '>:raw', $path) or die "$path: $!";
    print {$out} $data;
    close($out) or die "$path: $!";
}

sub files_under {
    my ($root) = @_;
    my %files;
    find({ no_chdir => 1, wanted => sub {
        return unless -f $_;
        (my $relative = $_) =~ s{^\Q$root\E/}{};
        $files{$relative} = -s $_;
    } }, $root);
    return \%files;
}

# The pages that the examples' .gitignore keeps out: built, not part of the library.
my @BUILT = map { s{^/}{}; s{\.}{\\.}g; s{\*}{[^/]*}g; qr/^$_$/ }
    grep { m{^/} } split /\n/, slurp("$examples/.gitignore");

sub library_files {
    my $files = files_under($_[0]);
    for my $relative (keys %$files) {
        delete $files->{$relative} if grep { $relative =~ $_ } @BUILT;
    }
    return $files;
}

sub copy_library {
    my $target = tempdir(CLEANUP => 1);
    for my $relative (keys %{ library_files($examples) }) {
        make_path(dirname("$target/$relative"));
        copy("$examples/$relative", "$target/$relative") or die "$relative: $!";
    }
    return $target;
}

# Runs the engine with the folder as current directory; gives the exit code and everything
# it printed on either stream.
sub run_engine {
    my ($folder, $script, @arguments) = @_;
    my $pid = open(my $from_child, '-|');
    die "fork: $!" unless defined $pid;
    if (!$pid) {
        open(STDERR, '>&', \*STDOUT) or die "dup: $!";
        chdir $folder or die "chdir $folder: $!";
        exec { $^X } $^X, $script, @arguments or die "exec: $!";
    }
    local $/;
    my $output = <$from_child>;
    close($from_child);
    return ($? >> 8, defined $output ? $output : '');
}

# The tree settings format: reading a written document and writing it again gives its bytes.
sub rewritten {
    my ($bytes) = @_;
    my @root;
    my $force = sub {
        my $list = \@root;
        for my $segment (@_) {
            my ($node) = grep { lc $_->[0] eq lc $segment } @$list;
            push @$list, $node = [$segment, []] unless $node;
            $list = $node->[1];
        }
        return $list;
    };
    for my $line (split /\r?\n/, $bytes) {
        my @parts = split /=/, $line;
        next if @parts < 2;
        push @{ $force->(split /\./, $parts[0]) }, [$parts[1], []];
    }
    my $write;
    $write = sub {
        my ($parent, $list) = @_;
        my $text = '';
        for my $node (@$list) {
            $text .= "$parent=$node->[0]\r\n" if $parent ne '' && $node->[0] ne '';
            $text .= $write->($parent eq '' ? $node->[0] : "$parent.$node->[0]", $node->[1]);
        }
        return $text;
    };
    return $write->('', \@root);
}

subtest 'example library files' => sub {
    my $files = library_files($examples);
    ok(scalar @BUILT, 'built pages are kept out of the library');
    for my $relative (sort grep { !m{(^|/)\.git} } keys %$files) {
        my $bytes = slurp("$examples/$relative");
        my $utf8 = $bytes;
        ok(!($bytes =~ /[\x80-\xFF]/ && utf8::decode($utf8)), "$relative is not UTF-8");
        ok(defined eval { Encode::decode('cp932', $bytes, Encode::FB_CROAK() | Encode::LEAVE_SRC()) },
            "$relative is CP932");
        unlike($bytes, qr/(?<!\r)\n/, "$relative has CR LF line ends only");
        like($bytes, qr/\r\n\z/, "$relative ends with a line end");
    }
    for my $document ('sample.plb', grep { m{^magazine/.*\.pmg$} } sort keys %$files) {
        my $bytes = slurp("$examples/$document");
        is(rewritten($bytes), $bytes, "$document is in the form the program writes");
    }
    my @magazines = slurp("$examples/sample.plb") =~ /^File\.Magazine=(.*)\r$/mg;
    is_deeply(\@magazines, ['spring.pmg', 'summer.pmg', 'autumn.pmg'], 'magazine list');
    ok(-f "$examples/magazine/$_", "magazine/$_ exists") for @magazines;
    unlike(slurp("$examples/magazine/autumn.pmg"), qr/^Name=/m, 'autumn.pmg stores no name');
};

my $EVENT = sj('ソフト展示会');
# What each magazine's page shows of its own.
my %MAGAZINE = (
    spring => { title => 'みどり通信 春の号', body => 'issue spring' },
    summer => { title => 'みどり通信 夏の号', body => 'issue' },
    autumn => { title => 'みどり通信 秋の号', body => 'issue',
                text => '<em class="event">みどり町 収穫祭</em>' },
);
my %LOCATION_TEXT = ($EVENT => 'ソフト展示会 出張版');
# A sentence of each article file, to tell which one was read.
my %ARTICLE_TEXT = (
    'article\spring\spring.txt' => '花壇の土を深く耕しましょう',
    'article\summer.txt'         => '観察会の写真を募集しています',
    'article\event\summer.txt'  => '会員が育てた鉢植えを展示しています',
    'article\autumn.txt'         => 'の手伝いを募集しています',
    'article\event\autumn.txt'  => 'チューリップの球根を一袋ずつお配りしています',
);
# The effective arguments that the program computes for each magazine under each location.
my %ARGUMENTS = (
    Default => {
        spring => ['dic\dictionary.txt', 'template\cover.html', 'template\page_spring.html',
                   'article\spring\spring.txt', 'public\spring.html', 'Default', 'layout.css', 'design.css'],
        summer => ['dic\dictionary.txt', 'template\cover.html', 'template\page.html',
                   'article\summer.txt', 'public\summer.html', 'Default', 'layout.css', 'design.css'],
        autumn => ['dic\autumn.txt', 'template\cover.html', 'template\page.html',
                   'article\autumn.txt', 'autumn\index.html', 'Default', 'layout.css', 'autumn.css'],
    },
    Office => {
        spring => ['dic\dictionary.txt', 'template\cover.html', 'template\page_spring.html',
                   'article\spring\spring.txt', 'office\spring.html', 'Office', 'layout.css', 'office.css'],
        summer => ['dic\dictionary.txt', 'template\cover.html', 'template\page.html',
                   'article\summer.txt', 'office\summer.html', 'Office', 'layout.css', 'office.css'],
        autumn => ['dic\autumn.txt', 'template\cover.html', 'template\page.html',
                   'article\autumn.txt', 'autumn\index.html', 'Office', 'layout.css', 'autumn.css'],
    },
    $EVENT => {
        spring => ['dic\dictionary.txt', 'template\cover_event.html', 'template\page_spring.html',
                   'article\spring\spring.txt', 'public\spring.html', $EVENT, 'layout_event.css', 'design.css'],
        summer => ['dic\dictionary.txt', 'template\cover_event.html', 'template\page.html',
                   'article\event\summer.txt', 'public\summer.html', $EVENT, 'layout_event.css', 'design.css'],
        autumn => ['dic\autumn.txt', 'template\cover_event.html', 'template\page.html',
                   'article\event\autumn.txt', 'autumn\index.html', $EVENT, 'layout_event.css', 'autumn.css'],
    },
);

sub effective_arguments { return @{ $ARGUMENTS{ $_[1] }{ $_[0] } } }

subtest 'every magazine builds under every location' => sub {
    my $library = copy_library();
    my $before = files_under($library);
    my %built;
    for my $location ('Default', 'Office', $EVENT) {
        for my $magazine ('spring', 'summer', 'autumn') {
            my @arguments = effective_arguments($magazine, $location);
            my $case = "$magazine under " . Encode::decode('cp932', $location);
            my ($code, $output) = run_engine($library, $engine, @arguments);
            is($code, 0, "$case: exit 0") or diag($output);
            (my $destination = $arguments[4]) =~ tr{\\}{/};
            $built{$destination} = 1;
            my $page = -f "$library/$destination" ? slurp("$library/$destination") : '';
            (my $folder = dirname($destination)) =~ s{$}{/};
            my $m = $MAGAZINE{$magazine};
            my @expected = (
                ['page template', '<body class="' . $m->{body} . '">'],
                ['title through the cover', '<h1>' . sj($m->{title}) . '</h1>'],
                ['article file', sj($ARTICLE_TEXT{ $arguments[3] })],
                ['articles', '<div id="main">' . "\r\n" . '<section class="article" id="a1">'],
                ['dictionary', '<a href="mailto:info@midori.example.org">'],
                ['dictionary', '<strong class="club">' . sj('みどり町園芸の会') . '</strong>'],
                ['location name', sj('発行: みどり町園芸の会 / ') . $location . sj(' 向けの版')],
                ['both style sheets', qq(<link rel="stylesheet" type="text/css" href="$arguments[6]">\r\n)
                    . qq(<link rel="stylesheet" type="text/css" href="$arguments[7]">)],
                map { ['own text', sj($_)] } grep { defined } $m->{text}, $LOCATION_TEXT{$location});
            for my $expected (@expected) {
                ok(index($page, $expected->[1]) >= 0, "$case: $expected->[0]");
            }
            unlike($page, qr/\Q${\ sj('@連絡先@')}\E|%[A-Z_]+%/, "$case: nothing left unreplaced");
            unlike($page, qr/(?<!\r)\n/, "$case: CR LF line ends");
            ok(-f "$library/$folder$_", "$case: $folder$_ exists") for @arguments[6, 7];
        }
    }
    my $after = files_under($library);
    my @written = sort grep { !exists $before->{$_} || $before->{$_} != $after->{$_} } keys %$after;
    is_deeply(\@written, [sort keys %built], 'nothing but the destination pages was written');
};

subtest 'version' => sub {
    my ($code, $output) = run_engine($examples, $engine, '-version');
    is($code, 0, 'exit 0');
    like($output, qr/^PelorinWebBuilder sample_engine \d+\.\d+\.\d+\n\z/, 'one version line');
};

subtest 'refused runs leave the destination alone' => sub {
    my $library = copy_library();
    my @good = effective_arguments('summer', 'Default');
    mkdir "$library/folder.html";
    spew("$library/dic/no_tab.txt", sj("# ok\r\nみどり会 no tab\r\n"));
    my @cases = (
        # what, argument index, value, exit code, message
        ['missing dictionary', 0, 'dic\missing.txt', 1, qr/dictionary file "dic\\missing\.txt": No such file/],
        ['missing cover', 1, 'template\missing.html', 1, qr/cover file "template\\missing\.html": No such file/],
        ['missing page', 2, 'template\none.html', 1, qr/page file "template\\none\.html": No such file/],
        ['missing article', 3, 'article\missing.txt', 1, qr/article file "article\\missing\.txt": No such file/],
        ['folder as article', 3, 'article\\', 1, qr/article file "article\\" is a folder/],
        ['dictionary line without tab', 0, 'dic\no_tab.txt', 1, qr/"dic\\no_tab\.txt" line 2: no tab/],
        ['empty location', 5, '', 2, qr/no location name given/],
        ['destination folder', 4, 'public\\', 1, qr/destination "public\\" names a folder/],
        ['destination that is a folder', 4, 'folder.html', 1, qr/destination "folder\.html" names a folder/],
        ['destination onto the article', 4, 'article\summer.txt', 1, qr/is the article file itself/],
        ['destination onto the dictionary', 4, 'dic\new\..\dictionary.txt', 1, qr/is the dictionary file itself/],
    );
    my ($code, $output) = run_engine($library, $engine, @good);
    is($code, 0, 'a good run first') or diag($output);
    my $page = slurp("$library/public/summer.html");
    my $inputs = { map { $_ => slurp("$library/$_") } 'article/summer.txt', 'dic/dictionary.txt' };
    for my $case (@cases) {
        my ($what, $index, $value, $expected, $message) = @$case;
        my @arguments = @good;
        $arguments[$index] = $value;
        my ($code, $output) = run_engine($library, $engine, @arguments);
        is($code, $expected, "$what: exit $expected");
        like($output, $message, "$what: says why");
        like($output, qr/^sample_engine: /, "$what: names the engine");
    }
    is(slurp("$library/public/summer.html"), $page, 'the built page is unchanged');
    is(slurp("$library/$_"), $inputs->{$_}, "$_ is unchanged") for sort keys %$inputs;
    for my $count (0, 5, 9) {
        my ($code, $output) = run_engine($library, $engine, @good[0 .. $count - 1], ('x') x ($count > 8 ? $count - 8 : 0));
        is($code, 2, "$count arguments: exit 2");
        like($output, qr/usage: /, "$count arguments: usage");
    }
};

subtest 'destination folder, style sheets and double-byte names' => sub {
    my $library = copy_library();
    # On disk the folder is named in UTF-8; the documents give it in CP932, where the second
    # byte of 表 is the byte of "\".
    spew("$library/表示/article.txt",
        sj("#title 表ソ能\r\n= 見出し\r\nァ@ と @ と 十\\ の話\r\n"));
    spew("$library/dic/at.txt", "\@\t(at)\r\n" . sj("十\\\t[十円]\r\n"));
    my @cases = (
        # what, article, destination, file written, layout, design, expected, unexpected
        ['new nested destination folder', 'article\summer.txt', 'new\deeper\summer.html',
            'new/deeper/summer.html', '', '', [], [qr/<link /]],
        ['design sheet alone', 'article\summer.txt', 'new\design.html', 'new/design.html',
            '', 'design.css', [qr{<link rel="stylesheet" type="text/css" href="design\.css">}],
            [qr/href="\.css"/]],
        ['style sheet in a subfolder', 'article\summer.txt', 'new\sub.html', 'new/sub.html',
            'css\a&b.css', 'design.css',
            [qr{href="css/a&amp;b\.css">\r\n<link rel="stylesheet" type="text/css" href="design\.css">}], []],
        ['double-byte folder and text', sj('表示\article.txt'), sj('表示\out.html'), '表示/out.html',
            'layout.css', 'design.css',
            [qr/<h1>\Q${\ sj('表ソ能')}\E<\/h1>/, qr/\Q${\ sj('ァ(at) と (at) と [十円] の話')}\E/],
            [qr/\x83\(at\)/]],
        ['path already in the file system form', '表示/article.txt', '表示/native.html',
            '表示/native.html', 'layout.css', '', [qr/<h1>\Q${\ sj('表ソ能')}\E<\/h1>/], []],
    );
    for my $case (@cases) {
        my ($what, $article, $destination, $file, $layout, $design, $expected, $unexpected) = @$case;
        my $dictionary = $article =~ /article\.txt$/ ? 'dic\at.txt' : 'dic\dictionary.txt';
        my ($code, $output) = run_engine($library, $engine, $dictionary, 'template\cover.html',
            'template\page.html', $article, $destination, 'Default', $layout, $design);
        is($code, 0, "$what: exit 0") or diag($output);
        ok(-f "$library/$file", "$what: $file written") or next;
        my $page = slurp("$library/$file");
        like($page, $_, "$what: holds $_") for @$expected;
        unlike($page, $_, "$what: lacks $_") for @$unexpected;
    }
};

subtest 'engine settings beside the script or named by PWB_ENGINE_SETTINGS' => sub {
    my $library = copy_library();
    my @arguments = effective_arguments('spring', 'Office');
    my $lf = "[Engine]\nLineEnd=LF\nGenerator=Own copy\n";
    my @cases = (
        # what, engine.ini or undef for none, the named file's text (or '' for a missing one)
        # when the variable is set, exit code, page or message check
        ['no settings file', undef, undef, 0, sub {
            like($_[0], qr/content="PelorinWebBuilder sample_engine [\d.]+"/, 'default generator');
            unlike($_[0], qr/(?<!\r)\n/, 'CR LF by default') }],
        ['shipped settings', slurp("$source/dist/engine/engine.ini"), undef, 0, sub {
            unlike($_[0], qr/(?<!\r)\n/, 'CR LF') }],
        ['LF and a generator', "[Other]\nLineEnd=CRLF\n[Engine]\n; comment\nlineend = lf\nGenerator=Club <press>\n", undef, 0, sub {
            unlike($_[0], qr/\r/, 'LF only');
            like($_[0], qr/content="Club &lt;press&gt;"/, 'generator from the settings, escaped') }],
        ['a bad line end', "[Engine]\r\nLineEnd=CR\r\n", undef, 2, sub {
            like($_[0], qr/LineEnd must be CRLF or LF, not "CR"/, 'says why') }],
        ['the named file over the one beside', "[Engine]\r\nLineEnd=CR\r\n", $lf, 0, sub {
            unlike($_[0], qr/\r/, 'LF only');
            like($_[0], qr/content="Own copy"/, 'generator from the named file') }],
        ['the named file without the one beside', undef, $lf, 0, sub {
            like($_[0], qr/content="Own copy"/, 'generator from the named file') }],
        ['a named file that is missing', $lf, '', 2, sub {
            like($_[0], qr/cannot read the engine settings ".*own\.ini"/, 'names it') }],
    );
    for my $case (@cases) {
        my ($what, $ini, $named, $expected, $check) = @$case;
        my $folder = tempdir(CLEANUP => 1);
        copy($engine, "$folder/sample_engine.pl") or die $!;
        spew("$folder/engine.ini", $ini) if defined $ini;
        spew("$folder/own.ini", $named) if defined $named && $named ne '';
        local %ENV = %ENV;
        delete $ENV{PWB_ENGINE_SETTINGS};
        $ENV{PWB_ENGINE_SETTINGS} = "$folder/own.ini" if defined $named;
        unlink "$library/office/spring.html";
        my ($code, $output) = run_engine($library, "$folder/sample_engine.pl", @arguments);
        is($code, $expected, "$what: exit $expected") or diag($output);
        subtest $what => sub { $check->($code ? $output : slurp("$library/office/spring.html")) };
    }
};

done_testing();

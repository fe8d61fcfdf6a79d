#!/usr/bin/perl
# Sample generating engine: builds one magazine's destination page from its article file,
# the cover and page templates and the dictionary.
#
#   perl sample_engine.pl DICTIONARY COVER PAGE ARTICLE DESTINATION LOCATION [LAYOUT_CSS [DESIGN_CSS]]
#   perl sample_engine.pl -version
#
# Paths are relative to the current directory (the library folder) and may use "\" as the
# separator. Every text is handled as bytes in the code page CP932 and is never decoded; only
# file names are turned into the file system's encoding. Nothing from the inputs is ever run.
use strict;
use warnings;
use bytes;
use File::Basename qw(dirname);
use File::Path qw(make_path);
use Cwd qw(abs_path);

our $VERSION = '1.0.0';
my $NAME = 'sample_engine';

# One character of CP932: a lead byte with its trail byte, or a single byte. A lead byte
# without a valid trail byte counts as a character of its own.
my $CHAR = qr/[\x81-\x9F\xE0-\xFC][\x40-\x7E\x80-\xFC]|[\x00-\xFF]/s;

# Read before anything can change the current directory.
my $ENGINE_DIR = dirname(abs_path($0));

sub fail {
    my ($code, @message) = @_;
    print STDERR "$NAME: ", @message, "\n";
    exit $code;
}

# "\" becomes "/" only where it is a character of its own, never as the second byte of a
# double-byte character such as "\x95\x5C".
sub slashes {
    my ($path) = @_;
    return join '', map { $_ eq "\\" ? '/' : $_ } $path =~ /$CHAR/g;
}

# The file system's name for a path given in the documents' form.
sub native_path {
    my ($path) = @_;
    my $copy = $path;
    # Already the file system's form: a caller that converted the path itself.
    if ($path =~ /[\x80-\xFF]/ && utf8::decode($copy)) {
        $path =~ tr{\\}{/};
        return $path;
    }
    $path = slashes($path);
    if ($path =~ /[\x80-\xFF]/) {
        require Encode;
        my $text = eval { Encode::decode('cp932', $path, Encode::FB_CROAK() | Encode::LEAVE_SRC()) };
        $path = Encode::encode('UTF-8', $text) if defined $text;
    }
    return $path;
}

sub read_bytes {
    my ($what, $path) = @_;
    my $native = native_path($path);
    fail(1, "the $what \"$path\" is a folder, not a file") if -d $native;
    open(my $in, '<:raw', $native) or fail(1, "cannot read the $what \"$path\": $!");
    local $/;
    my $data = <$in>;
    close($in) or fail(1, "cannot read the $what \"$path\": $!");
    $data = '' unless defined $data;
    $data =~ s/\r\n/\n/g;
    return $data;
}

sub escape_html {
    my ($text) = @_;
    # None of these bytes can be the second byte of a double-byte character.
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    return $text;
}

# The engine's own settings: the file that PWB_ENGINE_SETTINGS names (the user's copy, which the
# builder passes), else the one beside the script. Every key has a default, so the one beside
# the script may be missing; a named file must be there.
sub read_settings {
    my %settings = (lineend => 'CRLF', generator => "PelorinWebBuilder $NAME $VERSION");
    my $named = defined $ENV{PWB_ENGINE_SETTINGS} && $ENV{PWB_ENGINE_SETTINGS} ne '';
    my $file = $named ? $ENV{PWB_ENGINE_SETTINGS} : "$ENGINE_DIR/engine.ini";
    return \%settings unless $named || -e $file;
    open(my $in, '<:raw', $file) or fail(2, "cannot read the engine settings \"$file\": $!");
    my $section = '';
    while (my $line = <$in>) {
        $line =~ s/[\r\n]+\z//;
        next if $line =~ /^\s*(?:[;#]|$)/;
        if ($line =~ /^\s*\[(.*)\]\s*$/) {
            $section = lc $1;
            next;
        }
        next unless $section eq 'engine' && $line =~ /^\s*([^=]+?)\s*=(.*)$/;
        my ($key, $value) = (lc $1, $2);
        $value =~ s/^\s+|\s+$//g;
        $settings{$key} = $value;
    }
    close($in);
    my $lineend = uc $settings{lineend};
    fail(2, "engine settings \"$file\": LineEnd must be CRLF or LF, not \"$settings{lineend}\"")
        unless $lineend eq 'CRLF' || $lineend eq 'LF';
    $settings{eol} = $lineend eq 'CRLF' ? "\r\n" : "\n";
    return \%settings;
}

# Dictionary: one replacement a line, "text<TAB>replacement"; lines starting with "#" and
# empty lines are skipped. Entries are kept by their first character, longest first.
sub read_dictionary {
    my ($path) = @_;
    my %entries;
    my $number = 0;
    for my $line (split /\n/, read_bytes('dictionary file', $path)) {
        $number++;
        next if $line eq '' || $line =~ /^#/;
        my ($from, $to) = split /\t/, $line, 2;
        fail(1, "dictionary file \"$path\" line $number: no tab between text and replacement")
            unless defined $to;
        fail(1, "dictionary file \"$path\" line $number: empty text before the tab")
            if $from eq '';
        my ($first) = $from =~ /^($CHAR)/;
        push @{ $entries{$first} }, [$from, $to];
    }
    for my $list (values %entries) {
        @$list = sort { length($b->[0]) <=> length($a->[0]) } @$list;
    }
    return \%entries;
}

# Article text to HTML: escaped, with each dictionary text replaced by its replacement, which
# is HTML already. Matches start only at character boundaries and replacements are not
# scanned again.
sub article_html {
    my ($text, $dictionary) = @_;
    my $out = '';
    my $pos = 0;
    my $length = length $text;
    CHARACTER: while ($pos < $length) {
        pos($text) = $pos;
        $text =~ /\G($CHAR)/g;
        my $char = $1;
        for my $entry (@{ $dictionary->{$char} || [] }) {
            my $from = $entry->[0];
            if (substr($text, $pos, length $from) eq $from) {
                $out .= $entry->[1];
                $pos += length $from;
                next CHARACTER;
            }
        }
        $out .= escape_html($char);
        $pos += length $char;
    }
    return $out;
}

# Article file: leading lines "#name value" set the fields %NAME% of the templates (#title
# gives %TITLE%); a line "= heading" starts an article; empty lines separate paragraphs.
sub read_article {
    my ($path, $dictionary) = @_;
    my (%fields, @articles);
    my $in_header = 1;
    my @paragraph;
    my $flush = sub {
        return unless @paragraph;
        push @articles, { heading => undef, paragraphs => [] } unless @articles;
        push @{ $articles[-1]{paragraphs} }, join("\n", @paragraph);
        @paragraph = ();
    };
    for my $line (split /\n/, read_bytes('article file', $path)) {
        if ($in_header && $line =~ /^#([A-Za-z][A-Za-z0-9_]*)(?:[ \t]+(.*))?$/) {
            $fields{ uc $1 } = article_html(defined $2 ? $2 : '', $dictionary);
            next;
        }
        next if $in_header && $line =~ /^#/;    # a comment among the fields
        $in_header = 0;
        if ($line =~ /^=[ \t]*(.*)$/) {
            $flush->();
            push @articles, { heading => article_html($1, $dictionary), paragraphs => [] };
        }
        elsif ($line =~ /^[ \t]*$/) {
            $flush->();
        }
        else {
            push @paragraph, article_html($line, $dictionary);
        }
    }
    $flush->();
    return (\%fields, \@articles);
}

sub articles_block {
    my ($articles) = @_;
    my @lines;
    my $number = 0;
    for my $article (@$articles) {
        $number++;
        push @lines, qq(<section class="article" id="a$number">);
        push @lines, "<h2>$article->{heading}</h2>" if defined $article->{heading};
        push @lines, "<p>$_</p>" for @{ $article->{paragraphs} };
        push @lines, '</section>';
    }
    return join "\n", @lines;
}

sub contents_block {
    my ($articles) = @_;
    my @items;
    my $number = 0;
    for my $article (@$articles) {
        $number++;
        push @items, qq(<li><a href="#a$number">$article->{heading}</a></li>)
            if defined $article->{heading};
    }
    return '' unless @items;
    return join "\n", '<ol class="contents">', @items, '</ol>';
}

# Replaces every %NAME% that has a value; other texts between "%" stay as they are. "%" and
# the ASCII name are never part of a double-byte character, and inserted values are not
# scanned again.
sub fill {
    my ($template, $values) = @_;
    $template =~ s/%([A-Z][A-Z0-9_]*)%/exists $values->{$1} ? $values->{$1} : "%$1%"/ge;
    return $template;
}

# Both style sheets lie in the destination's folder, so they are linked by their bare names.
sub stylesheet_links {
    my @links;
    for my $name (@_) {
        next if $name eq '';
        push @links, '<link rel="stylesheet" type="text/css" href="'
            . escape_html(slashes($name)) . '">';
    }
    return join "\n", @links;
}

sub same_file {
    my ($a, $b) = @_;
    my @a = stat $a or return 0;
    my @b = stat $b or return 0;
    return $a[0] == $b[0] && $a[1] == $b[1];
}

sub main {
    if (@ARGV == 1 && $ARGV[0] eq '-version') {
        print "PelorinWebBuilder $NAME $VERSION\n";
        return 0;
    }
    fail(2, 'usage: sample_engine.pl DICTIONARY COVER PAGE ARTICLE DESTINATION LOCATION'
        . ' [LAYOUT_CSS [DESIGN_CSS]] | -version')
        if @ARGV < 6 || @ARGV > 8;
    my ($dictionary_file, $cover_file, $page_file, $article_file, $destination, $location,
        $layout_css, $design_css) = @ARGV;
    $layout_css = '' unless defined $layout_css;
    $design_css = '' unless defined $design_css;

    my @required = (
        ['dictionary file', $dictionary_file], ['cover file', $cover_file],
        ['page file', $page_file], ['article file', $article_file],
        ['destination file', $destination], ['location name', $location]);
    for my $argument (@required) {
        fail(2, "no $argument->[0] given") if $argument->[1] eq '';
    }

    my $settings = read_settings();
    my $dictionary = read_dictionary($dictionary_file);
    my $cover = read_bytes('cover file', $cover_file);
    my $page = read_bytes('page file', $page_file);
    my ($fields, $articles) = read_article($article_file, $dictionary);

    my $target = native_path($destination);
    fail(1, "the destination \"$destination\" names a folder, not a file")
        if $target =~ m{/\z} || -d $target;

    my %values = (%$fields,
        TITLE       => defined $fields->{TITLE} ? $fields->{TITLE} : '',
        LOCATION    => escape_html($location),
        GENERATOR   => escape_html($settings->{generator}),
        LAYOUT_CSS  => escape_html(slashes($layout_css)),
        DESIGN_CSS  => escape_html(slashes($design_css)),
        STYLESHEETS => stylesheet_links($layout_css, $design_css),
        CONTENTS    => contents_block($articles),
        ARTICLES    => articles_block($articles),
    );
    (my $cover_html = fill($cover, \%values)) =~ s/\n\z//;
    $values{COVER} = $cover_html;
    my $html = fill($page, \%values);
    $html =~ s/\n/$settings->{eol}/g;

    my $folder = dirname($target);
    unless (-d $folder) {
        make_path($folder, { error => \my $errors });
        if (@$errors) {
            my ($reason) = values %{ $errors->[0] };
            fail(1, "cannot create the destination folder of \"$destination\": $reason");
        }
    }
    # Checked once the folder exists, so that a path through a new folder is compared too.
    for my $input (@required[0 .. 3]) {
        fail(1, "the destination \"$destination\" is the $input->[0] itself")
            if same_file($target, native_path($input->[1]));
    }
    open(my $out, '>:raw', $target) or fail(1, "cannot write \"$destination\": $!");
    print {$out} $html or fail(1, "cannot write \"$destination\": $!");
    close($out) or fail(1, "cannot write \"$destination\": $!");
    return 0;
}

exit main();
